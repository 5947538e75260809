// What npm pack ships: the files the package's modules import or load, its
// declarations, the module and the library's licence, named in package.json.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

const here = (name) => new URL(`../${name}`, import.meta.url);
const manifest = JSON.parse(readFileSync(here('package.json'), 'utf8'));

test('every file the package\'s modules import or its exports name is shipped', () => {
  const shipped = new Set(manifest.files);
  for (const name of shipped) assert.ok(existsSync(here(name)), `${name} is listed but missing (npm run build makes gridseek.wasm and LICENSE)`);
  for (const name of manifest.files.filter((f) => f.endsWith('.js') || f.endsWith('.d.ts'))) {
    const text = readFileSync(here(name), 'utf8');
    for (const [, target] of text.matchAll(/(?:from|import\(|new URL\()\s*'\.\/([^']+)'/g)) {
      const file = name.endsWith('.d.ts') ? target.replace(/\.js$/, '.d.ts') : target;
      assert.ok(shipped.has(file), `${name} imports ${target}, which is not shipped`);
    }
  }
  for (const entry of Object.values(manifest.exports)) {
    for (const target of typeof entry === 'string' ? [entry] : Object.values(entry)) {
      assert.ok(shipped.has(target.replace(/^\.\//, '')) || target === './package.json', `exports name ${target}, which is not shipped`);
    }
  }
});

test('the package states the library\'s licence and carries its text', () => {
  assert.equal(manifest.license, 'Zlib');
  assert.equal(readFileSync(here('LICENSE'), 'utf8'), readFileSync(here('../LICENSE'), 'utf8'));
});
