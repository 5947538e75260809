// npm run build: builds the WebAssembly module with CMake (Debian's clang 14
// and WASI libc, see cmake/wasm32-wasi.cmake) in build/wasm of the source
// tree and copies it into this package as gridseek.wasm, with the library's
// LICENSE.
import { execFileSync } from 'node:child_process';
import { copyFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const buildDir = process.env.GRIDSEEK_WASM_BUILD_DIR ?? join(root, 'build', 'wasm');

const run = (args) => execFileSync('cmake', args, { stdio: 'inherit' });
run(['-S', root, '-B', buildDir, `-DCMAKE_TOOLCHAIN_FILE=${join(root, 'cmake', 'wasm32-wasi.cmake')}`,
  '-DCMAKE_BUILD_TYPE=Release']);
run(['--build', buildDir, '--target', 'gridseek_wasm', '-j2']);

const built = join(buildDir, 'src', 'gridseek.wasm');
const target = join(here, '..', 'gridseek.wasm');
copyFileSync(built, target);
copyFileSync(join(root, 'LICENSE'), join(here, '..', 'LICENSE'));
console.log(`gridseek.wasm: ${statSync(target).size} bytes`);
