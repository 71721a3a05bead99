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

// The band the field's notices are drawn on (the start hint, a pause's notice) in a
// frame of the field ({width, height, rgba}): its navy rows down the left edge, its
// yellow first line's pixels, and its own pixels (empty when there is none).
function noticeBand(frame) {
  const navy = (x, y) => {
    const i = (y * frame.width + x) * 4;
    return frame.rgba[i] === 0 && frame.rgba[i + 1] === 0 && frame.rgba[i + 2] === 128;
  };
  let top = -1, bottom = -1;
  for (let y = 0; y < frame.height; ++y)
    if (navy(0, y)) {
      if (top < 0) top = y;
      bottom = y + 1;
    }
  let yellow = 0;
  for (let y = Math.max(top, 0); y < bottom; ++y)
    for (let x = 0; x < frame.width; ++x) {
      const i = (y * frame.width + x) * 4;
      if (frame.rgba[i] > 200 && frame.rgba[i + 1] > 200 && frame.rgba[i + 2] < 80) ++yellow;
    }
  const pixels = top < 0 ? Buffer.alloc(0) : frame.rgba.subarray(top * frame.width * 4, bottom * frame.width * 4);
  return {rows: top < 0 ? 0 : bottom - top, yellow, pixels};
}

// The notice band of the frames readFrame() gives, once one has it (or the last
// frame's after limitMs).
async function shownNoticeBand(readFrame, limitMs = 5000) {
  let band;
  for (const end = Date.now() + limitMs; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    band = noticeBand(await readFrame());
    if (band.rows) break;
  }
  return band;
}

module.exports = {storeLowRanking, startPlacingGame, noticeBand, shownNoticeBand};
