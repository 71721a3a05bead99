// What the game's page costs a visitor, in headless Chromium: the bytes of a first
// visit (and that they are sent compressed), and display frames while playing (each
// shows a new frame of the game, none repeats one or drops one). Its processor time is measured beside the floor page by
// bench/web-page.
//   node page_cost_test.js BUILD/WEB
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, waitFor, observeFrames, framesObserved} = require('./browser');
const {assert, sleep} = require('./cases');

// The page was 1,007 kB before its code was cut down to what it uses, and 714 kB once
// the help window's and the English texts had grown its font subset and its code;
// 579 kB after that, 619 kB once the field's notices (on the page too), the touch
// and pad lines of the help (their glyphs) and the library's PNG reader (7 kB) came,
// and 625 kB with the world ranking's menu item and settings (hidden on the page, but
// the same program). 671 kB once the page took part in the world ranking: its client
// with nlohmann's JSON reader some 29 kB (the page linked without it measured so), and
// the replay by address, the requests' bridge and the help's new glyphs the rest. What
// a visitor is sent (Brotli, below) stays well under the line's budget.
const kMaxCompressedBytes = 680 * 1000;
const kFrames = 600;
// A first visit on a slow line (1.6 Mbit/s, 150 ms each way) starts its first game
// within 4 s when what is sent takes some 3 s of it: the files come compressed, as
// the page's own server sends them (tests/web/browser.js, README). bench/web-page
// times it.
const kMaxSentBytes = 600 * 1000;

(async () => {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: node page_cost_test.js BUILD/WEB');
    process.exit(2);
  }
  const {server, port, served} = await serve(folder, 0, {keepFiles: true});
  const browser = await launch();
  const {client} = browser;
  let failed = 0;
  const check = async (name, body) => {
    try {
      await body();
      console.log(`ok - ${name}`);
    } catch (e) {
      console.log(`not ok - ${name}\n  ${e.message}`);
      ++failed;
    }
  };
  try {
    await client.Page.navigate({url: `http://127.0.0.1:${port}/?--seed=2&--autoplay`});
    await waitFor(client, 'window.vantirHost && window.vantirHost.stats.presents > 60', 'the game to run');
    await check(`a first visit fetches at most ${kMaxCompressedBytes} bytes compressed`, async () => {
      const sizes = Object.entries(served.files).map(([name, body]) => [name, zlib.gzipSync(body, {level: 9}).length]);
      const total = sizes.reduce((n, [, size]) => n + size, 0);
      assert(total <= kMaxCompressedBytes, `${total} bytes compressed: ${sizes.map(([n, s]) => `${n} ${s}`).join(', ')}`);
    });
    await check(`every file is there gzip- and Brotli-compressed, and a first visit sends at most ${kMaxSentBytes} bytes`, async () => {
      for (const name of Object.keys(served.files)) {
        const file = path.join(folder, name === '/' ? 'index.html' : name);
        const body = fs.readFileSync(file);
        for (const [ext, unpack] of [['.gz', zlib.gunzipSync], ['.br', zlib.brotliDecompressSync]]) {
          assert(fs.existsSync(file + ext), `${name} has no ${ext} beside it`);
          assert(unpack(fs.readFileSync(file + ext)).equals(body), `${name}${ext} is not ${name}`);
        }
      }
      assert(served.bytes <= kMaxSentBytes, `${served.bytes} bytes sent: ${Object.entries(served.sent).map(([n, b]) => `${n} ${b}`).join(', ')}`);
    });
    await check(`while playing, each of ${kFrames} display frames shows a new frame of the game`, async () => {
      await observeFrames(client);
      await waitFor(client, `window.vantirFrames.counts.length > ${kFrames}`, `${kFrames} display frames`, 60000);
      const f = await framesObserved(client);
      assert(f.repeated === 0 && f.skipped === 0,
             `of ${f.frames} display frames ${f.repeated} repeated the frame before and ${f.skipped} frames were never shown`);
    });
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
