// Builds the page: bundles the TypeScript sources with esbuild and puts the
// bundle, the styles and the WebAssembly core (its script with the module
// embedded) into one HTML file that needs nothing else.
//
//   node build.mjs CORE.js OUT.html
import { build } from 'esbuild';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [corePath, outPath] = process.argv.slice(2);
if (!corePath || !outPath) {
  console.error('usage: node build.mjs CORE.js OUT.html');
  process.exit(2);
}

const bundle = await build({
  entryPoints: [join(here, 'src', 'main.ts')],
  bundle: true,
  format: 'iife',
  target: 'es2020',
  minify: true,
  write: false,
  legalComments: 'none',
});
const page = bundle.outputFiles[0].text;
const core = await readFile(corePath, 'utf8');
const style = await readFile(join(here, 'src', 'page.css'), 'utf8');
const template = await readFile(join(here, 'src', 'page.html'), 'utf8');

// Inside an inline script, "</script" would end it.
const inline = (text) => text.replace(/<\/(script)/gi, '<\\/$1');
const html = template
  .replace('/*STYLE*/', () => style)
  .replace('/*CORE*/', () => inline(core))
  .replace('/*PAGE*/', () => inline(page));
await writeFile(outPath, html);
console.log(`${outPath}: ${(html.length / 1e6).toFixed(1)} MB`);
