// The script of the worker that worker.js starts: it loads the module and
// answers the calls the page (or, in Node, the main thread) sends it, one at
// a time and in order, with the synchronous API of index.js. Placed maps and
// search trees stay here; the other side holds their numbers.
//
// In:  {id, op: 'load', args: [options]}
//      {id, op, args}               a call of the loaded module (findPath, findOre, describeMap, placeMap)
//      {id, op, map, args}          a call of placed map number `map`
//      {id, op: 'pathTo', tree, args}, {id, op: 'disposeTree', tree}
// Out: {id, value} or {id, error: {name, message}}

import { loadGridseek } from './index.js';
import { encodePath, encodePaths } from './worker-paths.js';

const inBrowser = typeof globalThis.WorkerGlobalScope === 'function' && globalThis instanceof globalThis.WorkerGlobalScope;

let gs = null;
let next = 1;
const maps = new Map();
const trees = new Map();
// Messages that came before the module loaded.
const waiting = [];
let post;

// A placed map's calls, with how each answer crosses (worker-paths.js):
// 'path' a path or null, 'paths' a list of them, 'bytes' and 'trace' with
// their arrays transferred, null as it is.
const MAP_CALLS = {
  findPath: 'path', findOre: null, findPaths: 'paths', findMany: 'paths', waypoints: 'path', setPixels: null,
  getPixel: null, bytes: 'bytes', tracePath: 'trace', traceOre: 'trace',
};

function answer(op, value) {
  switch (MAP_CALLS[op]) {
    case 'path': return encodePath(value);
    case 'paths': return encodePaths(value);
    case 'bytes': return { value, transfer: [value.buffer] };
    case 'trace': {
      const path = op === 'tracePath' ? encodePath(value.result) : { value: value.result, transfer: [] };
      return { value: { ...value, result: path.value }, transfer: [...path.transfer, value.expanded.buffer] };
    }
    default: return { value, transfer: [] };
  }
}

function placedMap(number) {
  const map = maps.get(number);
  if (map === undefined) throw new Error('gridseek: this placed map has been disposed');
  return map;
}

function call(message) {
  const { op, args = [] } = message;
  if (message.map !== undefined) {
    const map = placedMap(message.map);
    if (op === 'dispose') {
      map.dispose();
      maps.delete(message.map);
      return { value: undefined, transfer: [] };
    }
    if (op === 'searchTree') {
      const tree = map.searchTree(...args);
      const number = next++;
      trees.set(number, tree);
      const { depth, parentDirection } = tree;
      // The depths cross whole; the directions stay here for pathTo too.
      const value = { tree: number, kind: tree.kind, start: [...tree.start], width: tree.width, height: tree.height,
        reached: tree.reached, depth, parentDirection };
      tree.depth = null;
      return { value, transfer: [depth.buffer] };
    }
    if (!Object.hasOwn(MAP_CALLS, op)) throw new Error(`gridseek: a placed map has no call ${op}`);
    return answer(op, map[op](...args));
  }
  switch (op) {
    case 'pathTo': {
      const tree = trees.get(message.tree);
      if (tree === undefined) throw new Error('gridseek: this search tree has been disposed');
      return encodePath(tree.pathTo(...args));
    }
    case 'disposeTree':
      trees.delete(message.tree);
      return { value: undefined, transfer: [] };
    case 'findPath': return encodePath(gs.findPath(...args));
    case 'findOre': return { value: gs.findOre(...args), transfer: [] };
    case 'describeMap': return { value: { ...gs.describeMap(...args) }, transfer: [] };
    case 'placeMap': {
      const map = gs.placeMap(...args);
      const number = next++;
      maps.set(number, map);
      return { value: { map: number, width: map.width, height: map.height, bitsPerPixel: map.bitsPerPixel, notes: [...map.notes] }, transfer: [] };
    }
    default: throw new Error(`gridseek: the worker has no call ${op}`);
  }
}

function handle(message) {
  if (gs === null && message.op !== 'load') {
    waiting.push(message);
    return;
  }
  if (message.op === 'load') {
    loadGridseek(message.args[0]).then((loaded) => {
      gs = loaded;
      post({ id: message.id, value: undefined });
      for (const m of waiting.splice(0)) handle(m);
    }, (error) => post({ id: message.id, error: { name: error.name, message: error.message } }));
    return;
  }
  let result;
  try {
    result = call(message);
  } catch (error) {
    post({ id: message.id, error: { name: error?.name ?? 'Error', message: error?.message ?? String(error) } });
    return;
  }
  post({ id: message.id, value: result.value }, result.transfer);
}

if (inBrowser) {
  post = (message, transfer = []) => globalThis.postMessage(message, transfer);
  globalThis.onmessage = (event) => handle(event.data);
} else {
  const { parentPort } = await import(/* webpackIgnore: true */ 'node:worker_threads');
  post = (message, transfer = []) => parentPort.postMessage(message, transfer);
  parentPort.on('message', handle);
}
