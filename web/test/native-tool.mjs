// The native side of the comparisons: the gridseek command-line tool, built
// from tools/, run with --json.
//
//   GRIDSEEK_TOOL  the tool (default: the first of build/{playground,release,example,native}/tools/gridseek)

import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function findTool() {
  if (process.env.GRIDSEEK_TOOL) return process.env.GRIDSEEK_TOOL;
  for (const build of ['playground', 'release', 'example', 'native']) {
    const candidate = path.join(root, 'build', build, 'tools', 'gridseek');
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('no native gridseek tool: build it (target gridseek_cli) or set GRIDSEEK_TOOL');
}

const run = promisify(execFile);

/** The tool's JSON result for `gridseek COMMAND MAP COORDINATES... --json`; exit code 1 (nothing found) is a result too. */
export async function native(command, map, ...coordinates) {
  try {
    const { stdout } = await run(findTool(), [command, map, ...coordinates.map(String), '--json'], { maxBuffer: 1 << 30 });
    return JSON.parse(stdout);
  } catch (error) {
    if (error.code === 1 && error.stdout) return JSON.parse(error.stdout);
    throw error;
  }
}
