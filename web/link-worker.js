// Writes a map into a link off the page's main thread (link.js): the forms
// of a 4096 x 4096 map take a while to make and compress.
//
// In: {id, picture: {width, height, data}, file: BMP bytes or null}.
// Out: {id, text, form, compression}, or {id, error}.

import { encodeShortest } from './link.js';

onmessage = async ({ data: { id, picture, file } }) => {
  try {
    postMessage({ id, ...(await encodeShortest(picture, file)) });
  } catch (error) {
    postMessage({ id, error: error.message });
  }
};
