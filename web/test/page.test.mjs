// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core. kestrion.html is opened from disk (file://) and used as a
// player would, with the keyboard and the mouse; what it saves is compared
// with what kestrion-cli writes for the same edits.
//
// Environment (scripts/test sets it):
//   KESTRION_PAGE      build/web/kestrion.html
//   KESTRION_CLI       the command-line tool (native, or build/web/kestrion-cli)
//   KESTRION_FIXTURE   tools/fixture's kestrion-fixture
//   CHROMIUM           the browser (default /usr/bin/chromium)

import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const pagePath = resolve(process.env.KESTRION_PAGE ?? '../build/web/kestrion.html');
const cli = process.env.KESTRION_CLI ?? resolve('../build/web/kestrion-cli');
const fixture = process.env.KESTRION_FIXTURE ?? resolve('../build/release/tools/fixture/kestrion-fixture');
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';

const work = mkdtempSync(join(tmpdir(), 'kestrion-page-'));
const demo = join(work, 'demo.sav');
let browser;

function runCli(args, env = {}) {
  const result = spawnSync(cli, args, {
    cwd: work,
    env: { ...process.env, LANG: 'de_DE.UTF-8', LANGUAGE: '', LC_ALL: '', ...env },
  });
  return { code: result.status, out: result.stdout.toString(), err: result.stderr.toString() };
}

before(async () => {
  execFileSync(fixture, ['demo', demo]);
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox'],
  });
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// A new page on kestrion.html. The browser's save-file picker is replaced by
// one that keeps what is written in the page (window.saved, one entry per
// write, and window.pickerCalls), so that saves can be read back.
async function openPage({ language, browserLanguages = ['de-DE', 'de'] } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument((lang, languages) => {
    Object.defineProperty(navigator, 'languages', { get: () => languages });
    // The language chosen: set on the first load of the tab, kept over reloads.
    if (!sessionStorage.getItem('kestrion.test')) {
      sessionStorage.setItem('kestrion.test', '1');
      if (lang) {
        localStorage.setItem('kestrion.language', lang);
      } else {
        localStorage.removeItem('kestrion.language');
      }
    }
    window.saved = [];
    window.pickerCalls = 0;
    window.showSaveFilePicker = async ({ suggestedName }) => {
      window.pickerCalls += 1;
      return {
        name: suggestedName,
        async createWritable() {
          return {
            async write(bytes) {
              window.saved.push({ name: suggestedName, bytes: Array.from(bytes) });
            },
            async close() {},
          };
        },
      };
    };
  }, language ?? null, browserLanguages);
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready]');
  return { page, requests, errors };
}

async function upload(page, selector, file) {
  const input = await page.$(selector);
  await input.uploadFile(file);
}

async function openGame(page, file) {
  const before = await page.title();
  await upload(page, '#open-input', file);
  await page.waitForFunction((title) => document.title !== title, {}, before);
}

const treeCaptions = (page) =>
  page.$$eval('#tree .node', (rows) =>
    rows
      .sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index))
      .map((row) => row.textContent.replace(/^[▸▾]/, '')),
  );
const rowTexts = (page) =>
  page.$$eval('#properties-table tbody tr', (rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.textContent.replace(/^[✎▫]/, ''))),
  );
const statusPath = (page) => page.$eval('#status-path', (node) => node.textContent);
const statusNote = (page) => page.$eval('#status-note', (node) => node.textContent);

// Waits until a dialog is closed and the page has handled its "close" event,
// which comes as a task of its own after the dialog lost its "open".
async function dialogClosed(page, dialog) {
  await page.waitForSelector(`${dialog}:not([open])`);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}

async function messageText(page) {
  await page.waitForSelector('#message-dialog[open]');
  const text = await page.$eval('#message-text', (node) => node.textContent);
  await page.click('#message-ok');
  await dialogClosed(page, '#message-dialog');
  return text;
}

// Selects a node through the find bar (the first node whose caption or row
// holds text), as a player would.
async function findNode(page, text, times = 1) {
  await page.keyboard.down('Control');
  await page.keyboard.press('f');
  await page.keyboard.up('Control');
  await page.keyboard.type(text);
  for (let i = 0; i < times; ++i) {
    await page.keyboard.press('Enter');
  }
  await page.keyboard.press('Escape');
}

// Edits the row of the selected node through the edit dialog.
async function editRow(page, rowName, value) {
  const index = (await rowTexts(page)).findIndex((row) => row[0] === rowName);
  assert.ok(index >= 0, `no row ${rowName}`);
  await page.click(`#properties-table tbody tr[data-row="${index}"]`, { count: 2 });
  await page.waitForSelector('#edit-dialog[open]');
  const field = (await page.$eval('#edit-text', (node) => node.hidden)) ? '#edit-number' : '#edit-text';
  await page.$eval(field, (node) => node.select());
  await page.keyboard.type(String(value));
  const bounds = await page.$eval('#edit-bounds', (node) => (node.hidden ? '' : node.textContent));
  await page.keyboard.press('Enter');
  await dialogClosed(page, '#edit-dialog');
  return bounds;
}

const rowValue = async (page, rowName) => (await rowTexts(page)).find((row) => row[0] === rowName)?.[1];

async function pressControl(page, key, shift = false) {
  await page.keyboard.down('Control');
  if (shift) {
    await page.keyboard.down('Shift');
  }
  await page.keyboard.press(key);
  if (shift) {
    await page.keyboard.up('Shift');
  }
  await page.keyboard.up('Control');
}

async function savedBytes(page, k) {
  await page.waitForFunction((n) => window.saved.length > n, {}, k);
  return Buffer.from(await page.evaluate((n) => window.saved[n].bytes, k));
}

describe('kestrion.html', () => {
  it('opens from disk, shows the demo game and sends no request to any host', async () => {
    const { page, requests, errors } = await openPage();
    await openGame(page, demo);
    assert.equal(await page.title(), 'Kestrion demo.sav');
    assert.deepEqual(await treeCaptions(page), ['Spieldaten', 'Leben', 'Tod', 'Ordnung', 'Feuer']);
    assert.deepEqual(await rowTexts(page), [['Version', '93'], ['Runde', '12']]);
    assert.equal(await statusPath(page), 'Spieldaten\\');
    // The tree has the keyboard: the arrows walk it, right opens a branch.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    assert.equal(await statusPath(page), 'Spieldaten\\Leben\\');
    assert.deepEqual((await treeCaptions(page)).slice(1, 4), ['Leben', 'Städte', 'Parties']);
    assert.equal((await rowTexts(page))[0][1], 'Gräfin Mathilde');
    for (const url of requests) {
      assert.match(url, /^(file|data):/, `a request left the page: ${url}`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('edits a row and a party average, undoes and redoes, and saves what kestrion-cli set writes', async () => {
    const { page, errors } = await openPage();
    await openGame(page, demo);
    assert.equal(await editRow(page, 'Runde', 20), 'erlaubt: 1 bis 999');
    assert.equal(await rowValue(page, 'Runde'), '20');
    assert.equal(await page.title(), 'Kestrion demo.sav*');
    assert.equal(await page.$eval('#status-modified', (node) => node.textContent), 'Geändert');

    await findNode(page, 'Party Mathilde');
    assert.equal(await statusPath(page), 'Spieldaten\\Leben\\Parties\\Party Mathilde\\');
    assert.equal(await editRow(page, 'Trefferdurchschnitt', 30), 'erlaubt: 0 bis 65565');
    assert.equal(await rowValue(page, 'Trefferdurchschnitt'), '30');
    const sum = await rowValue(page, 'Treffersumme');

    await page.focus('#tree');
    await pressControl(page, 'z');
    assert.equal(await rowValue(page, 'Trefferdurchschnitt'), '26');
    assert.equal(await rowValue(page, 'Treffersumme'), '125');
    await pressControl(page, 'y');
    assert.equal(await rowValue(page, 'Treffersumme'), sum);

    await pressControl(page, 's');
    const bytes = await savedBytes(page, 0);
    const reference = join(work, 'set.sav');
    const set = runCli(['set', demo, reference, 'Spieldaten', 'Runde', '20',
      'Spieldaten\\Leben\\Parties\\Party Mathilde', 'Trefferdurchschnitt', '30']);
    assert.equal(set.code, 0, set.err);
    if (!bytes.equals(readFileSync(reference))) {
      writeFileSync(join(tmpdir(), 'page-set.sav'), bytes);
    }
    assert.ok(bytes.equals(readFileSync(reference)), 'the saved bytes differ from kestrion-cli set');
    assert.equal(await page.title(), 'Kestrion demo.sav');

    // A second save writes to the same file, without asking again.
    assert.equal(await editRow(page, 'Beweglichkeitsdurchschnitt', 9), 'erlaubt: 0 bis 65565');
    await pressControl(page, 's');
    await savedBytes(page, 1);
    assert.equal(await page.evaluate(() => window.pickerCalls), 1);

    // Unsaved changes: leaving the page asks first.
    assert.equal(await editRow(page, 'Beweglichkeitsdurchschnitt', 8), 'erlaubt: 0 bis 65565');
    const asked = new Promise((resolveAsked) =>
      page.once('dialog', async (dialog) => {
        resolveAsked(dialog.type());
        await dialog.accept();
      }),
    );
    await page.close({ runBeforeUnload: true });
    assert.equal(await asked, 'beforeunload');
    assert.deepEqual(errors, []);
  });

  it('keeps values within their bounds and names within their field', async () => {
    const { page } = await openPage();
    await openGame(page, demo);
    await editRow(page, 'Runde', 5000);
    assert.equal(await rowValue(page, 'Runde'), '999');
    await findNode(page, 'Gräfin');
    const rows = await rowTexts(page);
    await page.click(`#properties-table tbody tr[data-row="${rows.findIndex((row) => row[0] === 'Name')}"]`, {
      count: 2,
    });
    await page.waitForSelector('#edit-dialog[open]');
    const limit = await page.$eval('#edit-text', (node) => node.maxLength);
    // Pasted text loses its control characters and what Windows-1252 lacks.
    await page.$eval('#edit-text', (node) => {
      node.value = 'Anna\u0007\tBerta\u4e00 €';
      node.dispatchEvent(new Event('input'));
    });
    await page.keyboard.press('Enter');
    await dialogClosed(page, '#edit-dialog');
    assert.equal(await rowValue(page, 'Name'), 'AnnaBerta €');
    // Typing stops at the length the record keeps.
    await editRow(page, 'Name', 'x'.repeat(limit + 10));
    assert.equal(await rowValue(page, 'Name'), 'x'.repeat(limit));
    await page.close();
  });

  it('exports the annotated hex text and opens it again', async () => {
    const { page } = await openPage();
    await openGame(page, demo);
    await page.click('#cmd-save-hex');
    const text = await savedBytes(page, 0);
    const reference = join(work, 'demo.txt');
    assert.equal(runCli(['tohex', demo, reference]).code, 0);
    if (!text.equals(readFileSync(reference))) {
      writeFileSync(join(tmpdir(), 'page-hex.txt'), text);
    }
    assert.ok(text.equals(readFileSync(reference)), 'the hex text differs from kestrion-cli tohex');
    assert.equal(await page.evaluate(() => window.saved[0].name), 'demo.txt');

    await openGame(page, reference);
    assert.equal(await page.title(), 'Kestrion demo.txt');
    // Opened from hex text: "Speichern" waits for "Speichern unter...".
    await editRow(page, 'Runde', 13);
    assert.equal(await page.$eval('#cmd-save', (node) => node.disabled), true);
    await page.focus('#tree');
    await pressControl(page, 'z');
    await pressControl(page, 's', true);
    assert.ok((await savedBytes(page, 1)).equals(readFileSync(demo)), 'the round trip changed bytes');
    await page.close();
  });

  it('finds with F3 and Shift+F3 and shows only matches', async () => {
    const { page } = await openPage();
    await openGame(page, demo);
    const found = runCli(['find', demo, 'mathilde']).out.trim().split('\n');
    await findNode(page, 'mathilde');
    assert.equal(await statusPath(page), found[0] + '\\');
    await page.keyboard.press('F3');
    assert.equal(await statusPath(page), found[1] + '\\');
    await page.keyboard.press('F3');
    await page.keyboard.down('Shift');
    await page.keyboard.press('F3');
    await page.keyboard.up('Shift');
    assert.equal(await statusPath(page), found[1] + '\\');

    await pressControl(page, 'f');
    await page.click('#find-only');
    await page.waitForFunction(() => document.querySelectorAll('#tree .node').length < 10);
    const shown = await treeCaptions(page);
    assert.ok(shown.includes('Party Mathilde'));
    assert.ok(!shown.includes('Tod'));
    await page.keyboard.press('Escape');
    assert.ok((await treeCaptions(page)).includes('Tod'));

    await findNode(page, 'nirgendwo zu finden');
    assert.equal(await statusNote(page), 'Nicht gefunden');
    await page.close();
  });

  it('compares with a second game: marks, the column "Vergleich" and the differences', async () => {
    const other = join(work, 'other.sav');
    assert.equal(runCli(['set', demo, other, 'Spieldaten', 'Runde', '13',
      'Spieldaten\\Leben\\Parties\\Party Mathilde\\Leben: Magier', 'Level', '7']).code, 0);
    const diff = runCli(['diff', demo, other]).out.trim().split('\n');
    const { page } = await openPage();
    await openGame(page, demo);
    await upload(page, '#compare-input', other);
    await page.waitForSelector('#differences:not([hidden])');
    assert.equal(await page.$eval('#difference-title', (node) => node.textContent),
      `${diff.length} Unterschiede zu other.sav`);
    const lines = await page.$$eval('#difference-list .difference', (rows) => rows.map((row) => row.title));
    assert.deepEqual(lines, diff);
    assert.deepEqual(await rowTexts(page), [['Version', '93', ''], ['Runde', '12', '13']]);
    assert.equal(await page.$eval('#properties-table th.other', (node) => node.textContent), 'Vergleich');
    assert.ok(await page.$eval('#tree .node[data-index="0"]', (node) => node.classList.contains('differs')));

    // A line selects its node and row.
    const level = lines.findIndex((line) => line.includes('\tLevel\t'));
    await page.click(`#difference-list .difference[data-index="${level}"]`);
    assert.equal(await statusPath(page), 'Spieldaten\\Leben\\Parties\\Party Mathilde\\Leben: Magier\\');
    assert.deepEqual((await rowTexts(page)).find((row) => row[0] === 'Level'), ['Level', '6', '7']);

    // The marks follow an edit.
    await editRow(page, 'Level', 7);
    assert.deepEqual((await rowTexts(page)).find((row) => row[0] === 'Level'), ['Level', '7', '']);
    await page.click('#cmd-end-compare');
    assert.equal(await page.$eval('#differences', (node) => node.hidden), true);
    await page.close();
  });

  it('speaks the browser\'s language unless one was chosen', async () => {
    const { page } = await openPage({ browserLanguages: ['en-GB', 'de'] });
    assert.equal(await page.$eval('#cmd-open', (node) => node.textContent), 'Open...');
    await page.select('#language', 'de');
    assert.equal(await page.$eval('#cmd-open', (node) => node.textContent), 'Öffnen...');
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    assert.equal(await page.$eval('#cmd-open', (node) => node.textContent), 'Öffnen...');
    await page.close();
  });

  it('speaks English when chosen, remembers it, and gives the tool\'s messages', async () => {
    const { page } = await openPage();
    await openGame(page, demo);
    await page.select('#language', 'en');
    assert.equal(await page.$eval('#cmd-open', (node) => node.textContent), 'Open...');
    assert.equal((await treeCaptions(page))[0], 'Game data');
    assert.deepEqual(await rowTexts(page), [['Version', '93'], ['Round', '12']]);
    assert.equal(await editRow(page, 'Round', 14), 'allowed: 1 to 999');
    await page.focus('#tree');
    await pressControl(page, 'z');
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    assert.equal(await page.$eval('#cmd-open', (node) => node.textContent), 'Open...');

    const broken = join(work, 'broken.sav');
    writeFileSync(broken, Buffer.from('LS_VER_\0 nothing else'));
    await upload(page, '#open-input', broken);
    const expected = runCli(['check', 'broken.sav'], { LANG: 'en_US.UTF-8' }).err.trim();
    assert.equal(await messageText(page), expected);
    await page.close();
  });

  it('refuses a broken file with the desktop message and keeps the open game', async () => {
    const { page } = await openPage();
    await openGame(page, demo);
    const broken = join(work, 'broken.txt');
    writeFileSync(broken, '4C 53 5F 56 45 52 5F 00 (Version)\n4X\n');
    await upload(page, '#open-input', broken);
    const expected = runCli(['check', 'broken.txt']).err.trim();
    assert.equal(await messageText(page), expected);
    assert.equal(await page.title(), 'Kestrion demo.sav');
    assert.equal((await treeCaptions(page))[0], 'Spieldaten');

    // A file of an unknown version asks for one.
    const unknown = join(work, 'unknown.sav');
    execFileSync(fixture, ['demo', '--version', '95', unknown]);
    await upload(page, '#open-input', unknown);
    await page.waitForSelector('#version-dialog[open]');
    await page.select('#version-list', '92');
    await page.click('#version-dialog button[value="ok"]');
    await page.waitForFunction(() => document.title === 'Kestrion unknown.sav' || document.querySelector('#message-dialog[open]'));
    if (await page.$('#message-dialog[open]')) {
      assert.fail(await messageText(page));
    }
    assert.deepEqual(await rowTexts(page), [['Version', '95'], ['Runde', '12']]);
    await page.close();
  });
});
