// kestrion.html in headless Chromium on a large game: from the file chosen
// to the painted tree, a find over every node (a text found nowhere), the
// bytes of a save, and the renderer process's resident memory. A benchmark,
// not a test: it prints its figures against their aims.
//
//   node bench/web_bench.mjs [--runs N] PAGE.html GAME.sav
// (run from web/, whose node_modules hold puppeteer-core; bench/web.sh does
// everything: the build, the games and this.)
import { createRequire } from 'node:module';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';

const require = createRequire(pathToFileURL(resolve('web/package.json')).href);
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
let runs = 5;
if (args[0] === '--runs') {
  runs = Number(args[1]);
  args.splice(0, 2);
}
const [pagePath, game] = args;
const fileBytes = statSync(game).size;

// Resident memory (VmRSS, VmHWM) of the browser's renderer processes, in bytes.
function rendererMemory(browserPid) {
  let rss = 0;
  let peak = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let cmdline;
    try {
      cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmdline.includes('--type=renderer')) {
        continue;
      }
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const parent = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      if (parent !== browserPid && !readFileSync(`/proc/${parent}/cmdline`, 'utf8').includes('--type=zygote')) {
        continue;
      }
      rss = Math.max(rss, Number(/VmRSS:\s+(\d+)/.exec(status)[1]) * 1024);
      peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)[1]) * 1024);
    } catch {
      // gone meanwhile
    }
  }
  return { rss, peak };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const measures = { open: [], find: [], save: [], rss: [], peak: [] };
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});
for (let run = 0; run < runs; ++run) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.evaluateOnNewDocument(() => {
    window.showSaveFilePicker = async () => ({
      name: 'out.sav',
      async createWritable() {
        return { async write() {}, async close() {} };
      },
    });
  });
  await page.goto(pathToFileURL(resolve(pagePath)).href);
  await page.waitForSelector('body[data-ready]');
  await (await page.$('#open-input')).uploadFile(game);
  await page.waitForFunction(() => performance.getEntriesByName('kestrion-tree-painted').length > 0, {
    timeout: 120000,
  });
  const span = (from, to) =>
    page.evaluate(
      (a, b) => performance.getEntriesByName(b)[0].startTime - performance.getEntriesByName(a)[0].startTime,
      from,
      to,
    );
  measures.open.push(await span('kestrion-open-start', 'kestrion-tree-painted'));

  await page.keyboard.down('Control');
  await page.keyboard.press('f');
  await page.keyboard.up('Control');
  await page.keyboard.type('nirgendwo zu finden');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => performance.getEntriesByName('kestrion-find-end').length > 0);
  measures.find.push(await span('kestrion-find-start', 'kestrion-find-end'));
  await page.keyboard.press('Escape');

  await page.click('#cmd-save-as');
  await page.waitForFunction(() => performance.getEntriesByName('kestrion-save-end').length > 0);
  measures.save.push(await span('kestrion-save-start', 'kestrion-save-end'));
  const memory = rendererMemory(browser.process().pid);
  measures.rss.push(memory.rss);
  measures.peak.push(memory.peak);
  await page.close();
}
await browser.close();

const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
const memoryLimit = 4 * fileBytes + 100e6;
console.log(`${game}: ${(fileBytes / 1e6).toFixed(1)} MB, ${runs} runs, medians (all runs)`);
const line = (name, values, aim, unit = (v) => `${(v / 1000).toFixed(3)} s`) =>
  console.log(
    `${name.padEnd(26)} ${unit(median(values)).padStart(10)}   aim ${unit(aim).padStart(10)}   (${values
      .map(unit)
      .join(', ')})`,
  );
line('open to the painted tree', measures.open, 3000);
line('find over every node', measures.find, 500);
line('bytes of a save', measures.save, 1000);
line('renderer resident memory', measures.rss, memoryLimit, mib);
line('renderer peak memory', measures.peak, memoryLimit, mib);
