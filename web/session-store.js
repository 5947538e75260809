// The visitor's map kept in the browser (IndexedDB) as they work, so that
// the next visit opens it again: one record, the latest, replaced at each
// save.
//
// A record: {name, kind, check, sampleValue, painted, start, goal, search, and one of
//   file:    the BMP file's bytes, searched as they are (an unchanged BMP),
//   recipe:  the text of a generated map's recipe (an unchanged new map),
//   picture: {width, height, rgba: Blob of the RGBA bytes} (anything else)}.

const DATABASE = 'gridseek-playground';
const STORE = 'session';
const KEY = 'current';

let opening = null;

function openDatabase() {
  opening ??= new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the browser’s storage is held by another tab'));
  }).catch((error) => {
    opening = null;
    throw error;
  });
  return opening;
}

function transaction(mode, act) {
  return openDatabase().then((db) => new Promise((resolve, reject) => {
    const tx = db.transaction(STORE, mode);
    const request = act(tx.objectStore(STORE));
    tx.oncomplete = () => resolve(request.result);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('the browser did not store the map'));
  }));
}

/** Stores the record, in place of the last. */
export function saveSession(record) {
  return transaction('readwrite', (store) => store.put({ ...record, savedAt: Date.now() }, KEY));
}

/** The stored record, or null. */
export async function loadSession() {
  return (await transaction('readonly', (store) => store.get(KEY))) ?? null;
}

export function clearSession() {
  return transaction('readwrite', (store) => store.delete(KEY));
}
