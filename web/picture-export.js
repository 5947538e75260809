// A PNG picture of what the map shows: the map at a whole number of pixels
// per cell, the search's tint, the path or the ore, the start and the goal,
// and under it the result line and a small legend. This is the picture a
// visitor posts.
//
// At fewer than 4 pixels a cell the path's cells are painted in one opaque
// colour (PATH_PIXEL) and the start and goal cells in theirs, so that at the
// map's own resolution each cell stays one pixel of a known colour.

import { COLOURS } from './view.js';
import { DEPTH_RAMP } from './depth-field.js';

export const PATH_PIXEL = [40, 90, 220];
/** A waypoint's cell, under 4 pixels a cell. */
export const WAYPOINT_PIXEL = [255, 196, 0];
export const MAX_PICTURE_SIDE = 8192;

const STRIP_BACKGROUND = '#f7f8fb';
const INK = '#1d2130';
const MUTED = '#5b6275';
const MIN_WIDTH = 520;

const rgb = ([r, g, b]) => `rgb(${r}, ${g}, ${b})`;
const rgba = ([r, g, b, a]) => `rgba(${r}, ${g}, ${b}, ${(a / 255).toFixed(3)})`;

/** The scales a map can be saved at: 1, 2, 4, ... pixels a cell, up to MAX_PICTURE_SIDE pixels a side. */
export function pictureScales(width, height) {
  const scales = [];
  for (let s = 1; s <= 64 && Math.max(width, height) * s <= MAX_PICTURE_SIDE; s *= 2) scales.push(s);
  return scales;
}

/** The scale offered first: the largest that keeps the map within about 1600 pixels. */
export function defaultScale(width, height) {
  const scales = pictureScales(width, height);
  return scales.filter((s) => Math.max(width, height) * s <= 1600).pop() ?? scales[0];
}

function wrap(context, text, width) {
  const lines = [];
  let line = '';
  for (const word of text.split(' ')) {
    const next = line ? `${line} ${word}` : word;
    if (line && context.measureText(next).width > width) {
      lines.push(line);
      line = word;
    } else {
      line = next;
    }
  }
  if (line) lines.push(line);
  return lines;
}

function drawMap(c, { map, base, explored, depth, result, markers, waypoints }, scale, left, top) {
  c.imageSmoothingEnabled = false;
  base.draw(c, left, top, scale);
  explored?.draw(c, left, top, scale);
  depth?.draw(c, left, top, scale);
  const cell = (x, y, colour) => {
    if (!map.inside(x, y)) return;
    c.fillStyle = colour;
    c.fillRect(left + x * scale, top + y * scale, scale, scale);
  };
  const centre = ([x, y]) => [left + (x + 0.5) * scale, top + (y + 0.5) * scale];
  const small = scale < 4;
  if (result?.kind === 'path') {
    const { xy } = result;
    // Over a depth field the path is its line alone, edged in white, as on the screen.
    if (small || !depth) {
      for (let i = 0; i < xy.length; i += 2) cell(xy[i], xy[i + 1], small ? rgb(PATH_PIXEL) : rgba(COLOURS.pathTint));
    }
    if (!small && xy.length > 2) {
      const width = Math.min(6, Math.max(2, scale / 5));
      c.lineJoin = 'round';
      c.lineCap = 'round';
      for (const [colour, lineWidth] of depth ? [['#fff', width + 3], [COLOURS.pathLine, width]] : [[COLOURS.pathLine, width]]) {
        c.strokeStyle = colour;
        c.lineWidth = lineWidth;
        c.beginPath();
        c.moveTo(...centre(xy));
        for (let i = 2; i < xy.length; i += 2) c.lineTo(...centre(xy.subarray(i, i + 2)));
        c.stroke();
      }
    }
  } else if (result?.kind === 'ore') {
    cell(result.cell[0], result.cell[1], rgba(COLOURS.oreCell));
    if (small) {
      cell(result.ore[0], result.ore[1], COLOURS.ore);
    } else {
      c.strokeStyle = COLOURS.ore;
      c.lineWidth = Math.max(2, scale / 6);
      const [ox, oy] = result.ore;
      c.strokeRect(left + ox * scale + c.lineWidth / 2, top + oy * scale + c.lineWidth / 2, scale - c.lineWidth, scale - c.lineWidth);
      c.beginPath();
      c.moveTo(...centre(result.cell));
      c.lineTo(...centre(result.ore));
      c.stroke();
    }
  }
  if (waypoints && result?.kind === 'path') drawWaypoints(c, waypoints, scale, cell, centre);
  for (const [which, letter] of [['start', 'S'], ['goal', 'G']]) {
    const at = markers[which];
    if (!at) continue;
    if (scale < 6) {
      cell(at[0], at[1], COLOURS[which]);
      continue;
    }
    const [cx, cy] = centre(at);
    const radius = scale * 0.42;
    c.beginPath();
    c.arc(cx, cy, radius, 0, 2 * Math.PI);
    c.fillStyle = COLOURS[which];
    c.fill();
    c.lineWidth = Math.max(1, scale / 16);
    c.strokeStyle = '#fff';
    c.stroke();
    if (radius >= 7) {
      c.fillStyle = '#fff';
      c.font = `bold ${Math.round(radius * 1.1)}px system-ui, sans-serif`;
      c.textAlign = 'center';
      c.textBaseline = 'middle';
      c.fillText(letter, cx, cy + radius * 0.05);
    }
  }
}

// Waypoints: cells of their own colour at small scales, else yellow rings joined by dashed lines.
function drawWaypoints(c, xy, scale, cell, centre) {
  if (scale < 4) {
    for (let i = 0; i < xy.length; i += 2) cell(xy[i], xy[i + 1], rgb(WAYPOINT_PIXEL));
    return;
  }
  c.save();
  c.strokeStyle = COLOURS.waypointEdge;
  c.lineWidth = Math.max(1, scale / 10);
  c.setLineDash([scale / 2, scale / 3]);
  c.beginPath();
  for (let i = 0; i < xy.length; i += 2) {
    const [px, py] = centre(xy.subarray(i, i + 2));
    if (i === 0) c.moveTo(px, py);
    else c.lineTo(px, py);
  }
  c.stroke();
  c.setLineDash([]);
  for (let i = 0; i < xy.length; i += 2) {
    const [px, py] = centre(xy.subarray(i, i + 2));
    c.beginPath();
    c.arc(px, py, Math.max(2, scale * 0.3), 0, 2 * Math.PI);
    c.fillStyle = COLOURS.waypoint;
    c.fill();
    c.stroke();
  }
  c.restore();
}

const LEGEND = [
  ['floor', '#ffffff'], ['wall', '#808080'], ['ore', '#000000'], ['start', COLOURS.start], ['goal', COLOURS.goal],
  ['path', rgb(PATH_PIXEL)], ['searched', rgb(COLOURS.exploredFirst)],
];

// The legend's entries for what the picture shows: [word, colour or 'ramp'].
function legendOf({ depth, waypoints, result }, depthKey) {
  const legend = LEGEND.filter(([word]) => word !== 'searched' || !depth);
  if (waypoints && result?.kind === 'path') legend.push(['waypoint', rgb(WAYPOINT_PIXEL)]);
  if (depth && depthKey) legend.push([`steps from the start: 0 to ${depthKey.farthest.toLocaleString('en-US')}`, 'ramp']);
  return legend;
}

// Where each word of the legend goes: rows of {word, colour, x}.
function legendRows(context, small, width, pad, legend) {
  const box = Math.round(small * 0.9);
  const rows = [[]];
  let x = pad;
  for (const [word, colour] of legend) {
    const w = (colour === 'ramp' ? 4 * box : box) + 5 + context.measureText(word).width;
    if (x + w > width - pad && rows.at(-1).length > 0) {
      rows.push([]);
      x = pad;
    }
    rows.at(-1).push({ word, colour, x });
    x += w + Math.round(small * 1.1);
  }
  return rows;
}

/**
 * The picture as a canvas: `layers` from MapView.layers(), `scale` pixels a
 * cell, `line` the result line, `caption` the map's name and size, and
 * `depthKey` ({farthest}) for the key of a depth field on show.
 */
export function renderPicture(layers, { scale, line, caption, depthKey = null }) {
  const { map } = layers;
  const mapW = map.width * scale, mapH = map.height * scale;
  const width = Math.max(mapW, MIN_WIDTH);
  const font = Math.round(Math.min(28, Math.max(13, width / 55)));
  const small = Math.round(font * 0.8);
  const pad = Math.round(font * 0.8);
  const lineHeight = Math.round(font * 1.35);
  const rowHeight = Math.round(small * 1.5);
  const measure = document.createElement('canvas').getContext('2d');
  measure.font = `600 ${font}px system-ui, sans-serif`;
  const lines = wrap(measure, line || 'No search shown', width - 2 * pad);
  measure.font = `${small}px system-ui, sans-serif`;
  const rows = legendRows(measure, small, width, pad, legendOf(layers, depthKey));
  const stripH = pad + lines.length * lineHeight + Math.round(small * 0.4) + (rows.length + 1) * rowHeight + pad;

  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = mapH + stripH;
  const c = canvas.getContext('2d');
  c.fillStyle = STRIP_BACKGROUND;
  c.fillRect(0, 0, canvas.width, canvas.height);
  drawMap(c, layers, scale, Math.floor((width - mapW) / 2), 0);

  let y = mapH + pad;
  c.textBaseline = 'top';
  c.textAlign = 'left';
  c.fillStyle = INK;
  c.font = `600 ${font}px system-ui, sans-serif`;
  for (const text of lines) {
    c.fillText(text, pad, y);
    y += lineHeight;
  }
  y += Math.round(small * 0.4);
  c.font = `${small}px system-ui, sans-serif`;
  const box = Math.round(small * 0.9);
  for (const row of rows) {
    for (const { word, colour, x } of row) {
      let w = box;
      if (colour === 'ramp') {
        w = 4 * box;
        const gradient = c.createLinearGradient(x, 0, x + w, 0);
        for (let i = 0; i <= 255; i += 51) gradient.addColorStop(i / 255, rgb(DEPTH_RAMP.subarray(3 * i, 3 * i + 3)));
        c.fillStyle = gradient;
      } else {
        c.fillStyle = colour;
      }
      c.fillRect(x, y + 1, w, box);
      c.strokeStyle = '#888';
      c.lineWidth = 1;
      c.strokeRect(x + 0.5, y + 1.5, w - 1, box - 1);
      c.fillStyle = MUTED;
      c.fillText(word, x + w + 5, y);
    }
    y += rowHeight;
  }
  c.fillStyle = MUTED;
  c.fillText(`${caption} · gridseek playground`, pad, y);
  return canvas;
}

/** The canvas as PNG bytes in a Blob. */
export function pngBlob(canvas) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the browser could not make the picture'))), 'image/png');
  });
}
