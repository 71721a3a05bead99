// What the page's cases start from.
'use strict';
const {evaluate, press, KEYS} = require('./browser');

// A stored ranking of ten rows of 10 points down to 1, as the page keeps Vantir.rnk in
// IndexedDB, so that every game of the cases places (and asks for a name), also two
// with equal results. Written from a page of the same origin with no program running.
async function storeLowRanking(client, base) {
  await client.Page.navigate({url: `${base}/favicon.svg`});
  await evaluate(client, `new Promise((resolve, reject) => {
    const open = indexedDB.open('/vantir', 21);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const bytes = new Uint8Array(480), view = new DataView(bytes.buffer);
      for (let i = 0; i < 10; ++i) {
        bytes[i * 48] = 1;        // the name's length
        bytes[i * 48 + 1] = 45;   // "-"
        view.setInt32(i * 48 + 24, 10 - i, true);
        view.setFloat64(i * 48 + 40, 46000, true);
      }
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 0o100644, contents: bytes}, '/vantir/Vantir.rnk');
      t.oncomplete = () => { open.result.close(); resolve(true); };
      t.onerror = () => reject(t.error);
    };
  })`);
}

// A game that places: seed kSeed started with F1 and no keys after it (a game that
// plays itself enters nothing).
async function startPlacingGame(client, open, seed) {
  await open(client, `?--seed=${seed}`);
  await press(client, KEYS.F1);
}

module.exports = {storeLowRanking, startPlacingGame};
