// Pictures of the page for a look by eye: both languages, the largest game,
// the edit dialog and a comparison, at 1366x768.
//
//   node screenshots.mjs PAGE.html DEMO.sav OTHER.sav LARGEST.sav OUTDIR
import puppeteer from 'puppeteer-core';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

const [pagePath, demo, other, largest, out] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});

async function open(language, file, scheme = 'light') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  await page.evaluateOnNewDocument((lang) => localStorage.setItem('kestrion.language', lang), language);
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready]');
  await (await page.$('#open-input')).uploadFile(file);
  await page.waitForFunction(() => document.title !== 'Kestrion', { timeout: 120000 });
  return page;
}

async function find(page, text) {
  await page.keyboard.down('Control');
  await page.keyboard.press('f');
  await page.keyboard.up('Control');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

let page = await open('de', demo);
await find(page, 'Party Mathilde');
await page.screenshot({ path: join(out, 'de-demo.png') });
await page.keyboard.press('Escape');
await page.keyboard.press('ArrowDown');
await page.keyboard.press('Enter');
await page.keyboard.press('ArrowDown');
await page.keyboard.press('Enter');
await page.waitForSelector('#edit-dialog[open]');
await page.screenshot({ path: join(out, 'de-edit.png') });
await page.close();

page = await open('en', demo, 'dark');
await find(page, 'Party Mathilde');
await page.keyboard.press('Escape');
await page.screenshot({ path: join(out, 'en-demo-dark.png') });
await page.close();

page = await open('de', demo);
await (await page.$('#compare-input')).uploadFile(other);
await page.waitForSelector('#differences:not([hidden])');
await page.click('#difference-list .difference[data-index="1"]');
await page.screenshot({ path: join(out, 'de-compare.png') });
await page.close();

page = await open('en', largest);
// Down to the first player's parties, a branch of thousands of nodes.
await page.keyboard.press('ArrowDown');
await page.keyboard.press('ArrowRight');
await page.keyboard.press('ArrowDown');
await page.keyboard.press('ArrowDown');
await page.keyboard.press('ArrowRight');
for (let i = 0; i < 40; ++i) {
  await page.keyboard.press('PageDown');
}
await page.screenshot({ path: join(out, 'en-largest.png') });
await page.close();

// 200 % zoom on a 1366x768 screen: half as many CSS pixels, each twice as large.
page = await browser.newPage();
await page.setViewport({ width: 683, height: 384, deviceScaleFactor: 2 });
await page.evaluateOnNewDocument(() => localStorage.setItem('kestrion.language', 'de'));
await page.goto(pathToFileURL(pagePath).href);
await page.waitForSelector('body[data-ready]');
await (await page.$('#open-input')).uploadFile(demo);
await page.waitForFunction(() => document.title !== 'Kestrion');
await find(page, 'Party Mathilde');
await page.keyboard.press('Escape');
await page.screenshot({ path: join(out, 'de-zoom200.png') });
await page.close();

await browser.close();
