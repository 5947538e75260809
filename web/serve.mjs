#!/usr/bin/env node
// A tiny static file server for the playground, with no dependencies: it
// serves the repository root (so the page can import ../js/ and fetch
// ../examples/maps/) on the loopback address only.
//
//   node web/serve.mjs [--port N] [--host ADDRESS]
//
// then open http://127.0.0.1:8080/web/ (the port defaults to 8080; 0 picks a
// free one). When the package has no WebAssembly module yet, it is built first
// (npm run build in js/). Importing the module gives startServer() for tests.

import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Content types by file ending; WebAssembly needs its own for streaming compilation.
const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.md': 'text/plain; charset=utf-8',
  '.ts': 'text/plain; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.wasm': 'application/wasm',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

function send(response, status, text, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  response.end(text);
}

// Maps a request path to a file under root, or null when it would leave root
// or names a hidden entry (.git and the like).
function resolveFile(root, requestPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(requestPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const parts = decoded.split('/').filter((part) => part !== '');
  if (parts.some((part) => part.startsWith('.'))) return null;
  const file = path.join(root, ...parts);
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

async function handle(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    send(response, 405, 'only GET and HEAD\n', { Allow: 'GET, HEAD' });
    return;
  }
  const url = new URL(request.url, 'http://localhost');
  if (url.pathname === '/') {
    response.writeHead(302, { Location: '/web/' });
    response.end();
    return;
  }
  let file = resolveFile(root, url.pathname);
  if (file === null) {
    send(response, 404, 'not found\n');
    return;
  }
  let stat;
  try {
    stat = await fs.stat(file);
    if (stat.isDirectory()) {
      if (!url.pathname.endsWith('/')) {
        response.writeHead(301, { Location: url.pathname + '/' + url.search });
        response.end();
        return;
      }
      file = path.join(file, 'index.html');
      stat = await fs.stat(file);
    }
  } catch {
    send(response, 404, 'not found\n');
    return;
  }
  if (!stat.isFile()) {
    send(response, 404, 'not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': contentTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
    'Content-Length': stat.size,
    'Cache-Control': 'no-cache',
    // Cross-origin isolation gives the page performance.now() at its finest resolution, for timing calls.
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  createReadStream(file)
    .on('error', () => response.destroy())
    .pipe(response);
}

/**
 * Starts the server. Resolves to {server, url} once it listens; url is the
 * playground's address (http://HOST:PORT/web/).
 */
export function startServer({ port = 8080, host = '127.0.0.1', root = repositoryRoot } = {}) {
  const server = createServer((request, response) => {
    handle(root, request, response).catch(() => {
      if (!response.headersSent) send(response, 500, 'server error\n');
      else response.destroy();
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      const address = server.address();
      const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
      resolve({ server, url: `http://${shownHost}:${address.port}/web/` });
    });
  });
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    const [name, inline] = argv[i].split(/=(.*)/s, 2);
    const value = () => inline ?? argv[++i];
    if (name === '--port') options.port = Number(value());
    else if (name === '--host') options.host = value();
    else if (name === '-h' || name === '--help') {
      console.log('usage: node web/serve.mjs [--port N] [--host ADDRESS]\n' +
        'Serves the repository root for the gridseek playground (default http://127.0.0.1:8080/web/).');
      process.exit(0);
    } else {
      console.error(`serve.mjs: unknown argument ${argv[i]}`);
      process.exit(2);
    }
  }
  if (options.port !== undefined && !(Number.isInteger(options.port) && options.port >= 0 && options.port < 65536)) {
    console.error('serve.mjs: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  return options;
}

// Builds js/gridseek.wasm when it is missing; false when that failed.
function ensureModule() {
  const packageDir = path.join(repositoryRoot, 'js');
  if (existsSync(path.join(packageDir, 'gridseek.wasm'))) return true;
  console.log('serve.mjs: js/gridseek.wasm is missing; building it with "npm run build" in js/');
  const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
  const build = spawnSync(npm, ['run', 'build'], { cwd: packageDir, stdio: 'inherit' });
  if (build.status === 0 && existsSync(path.join(packageDir, 'gridseek.wasm'))) return true;
  console.error('serve.mjs: the build failed; the page will say the library did not load.\n' +
    '  Install the build tools with "bash scripts/install-deps.sh" (as root) and try again.');
  return false;
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const options = parseArguments(process.argv.slice(2));
  ensureModule();
  try {
    const { url } = await startServer(options);
    console.log(`gridseek playground: ${url}  (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve.mjs: ${error.message}`);
    process.exit(1);
  }
}
