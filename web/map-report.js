// What the page tells a visitor about a BMP file: the library's own report on
// it (the same header checks a search's load makes, in the library's words),
// and the page's remarks on what the picture shows that the searches do not.

const NOT_READ = /^gridseek: the map is not a BMP file the library reads: /;

export const ORE_MARKS_NOTE = 'the ore search marks each cell it reaches in red, but this file can only store its ' +
  'own few colours, and its closest one to red is black: so the marks look like ore, and the search stops right ' +
  'next to the start. Paint anything and the page searches the picture instead, where the search works as expected.';

export const FOURTH_BYTE_NOTE =
  'it has 32 bits per pixel: the library ignores the fourth byte, which your browser may draw as transparency';

/**
 * {decodes, problem, width, height, bits, notes} for a BMP file's bytes,
 * from `gs.describeMap` of a loaded gridseek module.
 */
export function reportBmp(gs, bytes) {
  let described;
  try {
    described = gs.describeMap(bytes);
  } catch (error) {
    if (error?.name !== 'MapError') throw error;
    return { decodes: false, problem: error.message.replace(NOT_READ, ''), width: 0, height: 0, bits: 0, notes: [] };
  }
  const notes = [...described.notes];
  if (described.bitsPerPixel === 32) notes.push(FOURTH_BYTE_NOTE);
  if (described.oreMarksReadBlack) notes.push(ORE_MARKS_NOTE);
  return {
    decodes: true,
    problem: '',
    width: described.width,
    height: described.height,
    bits: described.bitsPerPixel,
    notes,
  };
}
