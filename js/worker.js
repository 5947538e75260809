// gridseek off the main thread: the module loaded in a worker of its own
// (worker-thread.js), its calls made through messages and answered with
// promises, so that a long search never blocks a page. In browsers a module
// Worker; in Node a worker_threads Worker, which does not keep the process
// alive while no call waits for its answer.
//
// Calls run in the worker one at a time, in the order they are made; every
// answer is the synchronous API's (index.d.ts), and every error it would
// throw rejects the promise with the same class and message.

import { MapError } from './index.js';

export { MapError };
import { decodePath, decodePaths } from './worker-paths.js';

const ERRORS = { TypeError, RangeError, MapError };

function isNode() {
  return typeof process === 'object' && process !== null && typeof process.versions?.node === 'string';
}

// The worker and a uniform face over the two kinds: post, and listeners for
// messages and for its failure.
async function spawn(script) {
  if (typeof globalThis.Worker === 'function') {
    const worker = new globalThis.Worker(script, { type: 'module' });
    return {
      post: (message, transfer) => worker.postMessage(message, transfer),
      listen(onMessage, onFailure) {
        worker.addEventListener('message', (event) => onMessage(event.data));
        worker.addEventListener('messageerror', () => onFailure(new Error('gridseek: a message from the worker could not be read')));
        worker.addEventListener('error', (event) => {
          event.preventDefault?.();
          onFailure(new Error(`gridseek: the worker failed: ${event.message ?? 'an error without a message'}`));
        });
      },
      busy() {},
      idle() {},
      terminate: async () => worker.terminate(),
    };
  }
  if (!isNode()) throw new Error('gridseek: this platform has no Worker');
  const { Worker } = await import(/* webpackIgnore: true */ 'node:worker_threads');
  // The worker runs with this process's Node options, but --input-type,
  // which only a script given as text may have.
  const execArgv = process.execArgv.filter((arg, i, all) => !arg.startsWith('--input-type') && all[i - 1] !== '--input-type');
  const worker = new Worker(script, { execArgv });
  worker.unref();
  return {
    post: (message, transfer) => worker.postMessage(message, transfer),
    listen(onMessage, onFailure) {
      worker.on('message', onMessage);
      worker.on('error', (error) => onFailure(new Error(`gridseek: the worker failed: ${error.message}`, { cause: error })));
      worker.on('exit', () => onFailure(new Error('gridseek: the worker has ended')));
    },
    busy: () => worker.ref(),
    idle: () => worker.unref(),
    terminate: async () => { await worker.terminate(); },
  };
}

// What crosses to the worker for options.wasm: a URL as its text.
function portableWasm(wasm) {
  if (wasm instanceof URL || Object.prototype.toString.call(wasm) === '[object URL]') return String(wasm);
  return wasm;
}

// The calls and their answers: one promise per call, settled by the answer
// with its number.
class Channel {
  #worker;
  #next = 1;
  #pending = new Map();
  #failure = null;

  constructor(worker) {
    this.#worker = worker;
    worker.listen((message) => this.#settle(message), (error) => this.#fail(error));
  }

  #settle({ id, value, error }) {
    const pending = this.#pending.get(id);
    if (pending === undefined) return;
    this.#pending.delete(id);
    if (this.#pending.size === 0) this.#worker.idle();
    if (error === undefined) {
      pending.resolve(value);
    } else {
      const Kind = ERRORS[error.name] ?? Error;
      pending.reject(new Kind(error.message));
    }
  }

  #fail(error) {
    this.#failure ??= error;
    for (const { reject } of this.#pending.values()) reject(this.#failure);
    this.#pending.clear();
    this.#worker.idle();
  }

  call(message, transfer = []) {
    if (this.#failure !== null) return Promise.reject(this.#failure);
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      if (this.#pending.size === 0) this.#worker.busy();
      this.#pending.set(id, { resolve, reject });
      try {
        this.#worker.post({ ...message, id }, transfer);
      } catch (error) {
        this.#pending.delete(id);
        if (this.#pending.size === 0) this.#worker.idle();
        reject(error);
      }
    });
  }

  // A message that needs no answer, when the worker is still there.
  send(message) {
    if (this.#failure === null) this.call(message).catch(() => {});
  }

  async terminate() {
    this.#fail(new Error('gridseek: the worker has been terminated'));
    await this.#worker.terminate();
  }
}

// Worker-side objects given up by the garbage collector without dispose().
const forgotten = new FinalizationRegistry(({ channel, message }) => channel.send(message));

/**
 * A search tree held in the worker. See worker.d.ts.
 */
class RemoteSearchTree {
  #channel;
  #number;

  constructor(channel, { tree, ...fields }) {
    this.#channel = channel;
    this.#number = tree;
    Object.assign(this, fields);
    forgotten.register(this, { channel, message: { op: 'disposeTree', tree } }, this);
  }

  async pathTo(goal) {
    return decodePath(await this.#channel.call({ op: 'pathTo', tree: this.#number, args: [goal] }));
  }

  dispose() {
    forgotten.unregister(this);
    this.#channel.send({ op: 'disposeTree', tree: this.#number });
  }
}

/**
 * A map placed in the worker's module. See worker.d.ts.
 */
class RemoteMap {
  #channel;
  #number;

  constructor(channel, { map, ...fields }) {
    this.#channel = channel;
    this.#number = map;
    Object.assign(this, fields);
    Object.freeze(this.notes);
    forgotten.register(this, { channel, message: { op: 'dispose', map } }, this);
  }

  #call(op, args) {
    return this.#channel.call({ op, map: this.#number, args });
  }

  async findPath(start, goal, options) { return decodePath(await this.#call('findPath', [start, goal, options])); }
  findOre(start) { return this.#call('findOre', [start]); }
  async searchTree(start, options) { return new RemoteSearchTree(this.#channel, await this.#call('searchTree', [start, options])); }
  async findPaths(start, goals) { return decodePaths(await this.#call('findPaths', [start, goals])); }
  async findMany(pairs, options) { return decodePaths(await this.#call('findMany', [pairs, options])); }
  async waypoints(path) { return decodePath(await this.#call('waypoints', [path])); }
  setPixels(xy, rgb) { return this.#call('setPixels', [xy, rgb]); }
  getPixel(x, y) { return this.#call('getPixel', [x, y]); }
  bytes() { return this.#call('bytes', []); }

  async tracePath(start, goal, limit) {
    const trace = await this.#call('tracePath', [start, goal, limit]);
    return { ...trace, result: decodePath(trace.result) };
  }

  traceOre(start, limit) { return this.#call('traceOre', [start, limit]); }

  dispose() {
    forgotten.unregister(this);
    return this.#call('dispose', []);
  }
}

/**
 * Starts a worker with the module loaded. See worker.d.ts.
 */
export async function startWorker(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new TypeError('gridseek: options must be an object');
  const script = options.script ?? new URL('./worker-thread.js', import.meta.url);
  const worker = await spawn(script);
  const channel = new Channel(worker);
  try {
    await channel.call({ op: 'load', args: [{ wasm: portableWasm(options.wasm) }] });
  } catch (error) {
    await channel.terminate();
    throw error;
  }
  return Object.freeze({
    findPath: async (map, start, goal) => decodePath(await channel.call({ op: 'findPath', args: [map, start, goal] })),
    findOre: (map, start) => channel.call({ op: 'findOre', args: [map, start] }),
    describeMap: async (map) => {
      const described = await channel.call({ op: 'describeMap', args: [map] });
      Object.freeze(described.notes);
      return Object.freeze(described);
    },
    placeMap: async (map, placeOptions) => new RemoteMap(channel, await channel.call({ op: 'placeMap', args: [map, placeOptions] })),
    terminate: () => channel.terminate(),
  });
}
