// Makes new maps off the page's main thread (generate.js), so that even a
// 4096 x 4096 maze never holds the page. The page gets two copies of the
// picture: one it paints, one it hands on to the search worker.
//
// In: {id, recipe: {pattern, width, height, seed}}.
// Out: {id, width, height, data, copy} (the RGBA bytes twice, transferred).

import { generate } from './generate.js';

onmessage = ({ data: { id, recipe } }) => {
  const { width, height, data } = generate(recipe);
  const copy = data.slice();
  postMessage({ id, width, height, data, copy }, [data.buffer, copy.buffer]);
};
