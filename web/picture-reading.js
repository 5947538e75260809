// How the page reads an opened picture: a colour tolerance, the clearance of
// an agent wider than a cell, and colour keys picked from the picture. With
// any of them on, the map is placed with the JS package's placeMap(picture,
// {tolerance, clearance, keys}), which makes every cell exactly floor, ore or
// wall; with all of them off (null here) the picture is searched by the exact
// rule, as its bytes are.
//
// A reading: {tolerance: 0..127, clearance: 0..MAX_CLEARANCE,
//             keys: [{colour: [r, g, b], tolerance: 0..255, kind: 'floor' | 'ore'}]}.
// It travels in links as tol=N, clear=R and keys=rrggbb.T.f~rrggbb.T.o.

export const MAX_TOLERANCE = 127;
export const MAX_CLEARANCE = 32;
export const MAX_KEY_TOLERANCE = 255;
export const MAX_KEYS = 8;
/** The tolerance a key picked from the picture starts with. */
export const KEY_TOLERANCE = 8;

// What each cell of a read map is, in the page's one byte a cell.
export const FLOOR = 0;
export const ORE = 1;
export const WALL = 2;

export const KIND_WORDS = ['floor', 'ore', 'wall'];

export class ReadingError extends Error {
  constructor(message) {
    super(message);
    this.name = 'ReadingError';
  }
}

/** The reading with everything off taken as null (the exact rule), and keys copied. */
export function normalReading({ tolerance = 0, clearance = 0, keys = [] } = {}) {
  if (tolerance === 0 && clearance === 0 && keys.length === 0) return null;
  return {
    tolerance, clearance,
    keys: keys.map(({ colour, tolerance: within = 0, kind }) => ({ colour: [...colour], tolerance: within, kind })),
  };
}

export function sameReading(a, b) {
  return readingText(a) === readingText(b);
}

/** The options placeMap takes for a reading (null for none). */
export function placeOptions(reading) {
  if (!reading) return null;
  return {
    tolerance: reading.tolerance,
    clearance: reading.clearance,
    keys: reading.keys.map(({ colour, tolerance, kind }) => ({ colour: [...colour], tolerance, kind })),
  };
}

export function hex([r, g, b]) {
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase()}`;
}

/** The kind a colour reads as under a reading's keys and tolerance, before clearance. */
export function colourKind([r, g, b], reading) {
  const tolerance = reading?.tolerance ?? 0;
  for (const key of reading?.keys ?? []) {
    const [kr, kg, kb] = key.colour;
    if (Math.abs(r - kr) <= key.tolerance && Math.abs(g - kg) <= key.tolerance && Math.abs(b - kb) <= key.tolerance) {
      return key.kind === 'floor' ? FLOOR : ORE;
    }
  }
  if (255 - r <= tolerance && 255 - g <= tolerance && 255 - b <= tolerance) return FLOOR;
  if (r <= tolerance && g <= tolerance && b <= tolerance) return ORE;
  return WALL;
}

/** The least tolerance that reads a colour as floor: how far its darkest channel lies from white. */
export function floorTolerance([r, g, b]) {
  return 255 - Math.min(r, g, b);
}

const n = (v) => v.toLocaleString('en-US');

/** The side of the square an agent of clearance r covers. */
export function agentSide(clearance) {
  return 2 * clearance + 1;
}

/** A line that says how the picture is read. */
export function readingWords(reading) {
  if (!reading) return 'Read exactly: only white (#FFFFFF) is floor and only black (#000000) ore.';
  const parts = [];
  if (reading.tolerance > 0) parts.push(`colours within ${reading.tolerance} of white are floor, within ${reading.tolerance} of black ore`);
  if (reading.keys.length > 0) {
    parts.push(reading.keys.map((key) => `${hex(key.colour)} (±${key.tolerance}) is ${key.kind}`).join(', '));
  }
  if (reading.clearance > 0) {
    const side = agentSide(reading.clearance);
    parts.push(`a cell is floor only where an agent ${n(side)} × ${n(side)} cells wide fits around it`);
  }
  const text = parts.join('; ');
  return `${text[0].toUpperCase()}${text.slice(1)}.`;
}

/** How a reading is named where the page says what it hands the library. */
export function readingShort(reading) {
  const parts = [];
  if (reading.tolerance > 0) parts.push(`tolerance ${reading.tolerance}`);
  if (reading.keys.length > 0) parts.push(`${reading.keys.length} colour key${reading.keys.length === 1 ? '' : 's'}`);
  if (reading.clearance > 0) parts.push(`clearance ${reading.clearance}`);
  return parts.join(', ');
}

// --- in links ------------------------------------------------------------------------

function keyText({ colour, tolerance, kind }) {
  return `${hex(colour).slice(1).toLowerCase()}.${tolerance}.${kind === 'floor' ? 'f' : 'o'}`;
}

/** The reading as text (empty for none): also what tells two readings apart. */
export function readingText(reading) {
  if (!reading) return '';
  return `${reading.tolerance}/${reading.clearance}/${reading.keys.map(keyText).join('~')}`;
}

/** Sets a reading's parameters (none for no reading). */
export function writeReading(params, reading) {
  if (!reading) return;
  if (reading.tolerance > 0) params.set('tol', String(reading.tolerance));
  if (reading.clearance > 0) params.set('clear', String(reading.clearance));
  if (reading.keys.length > 0) params.set('keys', reading.keys.map(keyText).join('~'));
}

function whole(text, name, most) {
  if (!/^\d{1,5}$/.test(text) || Number(text) > most) {
    throw new ReadingError(`the link’s ${name} "${text}" is not a whole number from 0 to ${most}`);
  }
  return Number(text);
}

const KEY = /^([0-9a-fA-F]{6})\.(\d{1,3})\.([fo])$/;

/** The reading a link's parameters carry, or null. Throws ReadingError for a damaged one. */
export function readReading(params) {
  const tol = params.get('tol');
  const clear = params.get('clear');
  const keysText = params.get('keys');
  const tolerance = tol === null ? 0 : whole(tol, 'tolerance', MAX_TOLERANCE);
  const clearance = clear === null ? 0 : whole(clear, 'clearance', MAX_CLEARANCE);
  const keys = [];
  if (keysText !== null && keysText !== '') {
    const parts = keysText.split('~');
    if (parts.length > MAX_KEYS) throw new ReadingError(`the link holds ${parts.length} colour keys; a map takes at most ${MAX_KEYS}`);
    for (const part of parts) {
      const m = KEY.exec(part);
      if (!m) throw new ReadingError(`the link’s colour key "${part}" is not a colour, a tolerance and f or o`);
      const within = whole(m[2], 'colour key tolerance', MAX_KEY_TOLERANCE);
      const value = parseInt(m[1], 16);
      keys.push({ colour: [value >> 16, (value >> 8) & 255, value & 255], tolerance: within, kind: m[3] === 'f' ? 'floor' : 'ore' });
    }
  }
  return normalReading({ tolerance, clearance, keys });
}

/**
 * The kinds of a read map's cells (FLOOR, ORE, WALL, one byte a cell, row by
 * row from the top) from its bytes: the 24-bit BMP placeMap makes, rows
 * stored bottom row first, every cell white, black or grey.
 */
export function kindsOfReadBmp(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const offset = view.getUint32(10, true);
  const width = view.getInt32(18, true);
  const height = Math.abs(view.getInt32(22, true));
  const bottomUp = view.getInt32(22, true) > 0;
  const stride = Math.ceil((3 * width) / 4) * 4;
  const kinds = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const row = offset + (bottomUp ? height - 1 - y : y) * stride;
    for (let x = 0, at = row + 2, i = y * width; x < width; x++, at += 3, i++) {
      const red = bytes[at];
      kinds[i] = red === 255 ? FLOOR : red === 0 ? ORE : WALL;
    }
  }
  return kinds;
}
