// Programs built on the library for the page from the installed package (the
// examples, a programmer's own program): each page in headless Chromium starts,
// takes its keys, changes its pixels, and sounds where it makes sound.
//
//   node program_pages_test.js FOLDER    (FOLDER/<program>/index.html for each below
//                                         that FOLDER holds)
// Prints one line per case and "N passed, N failed".
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {evaluate, waitFor, keyDown, keyUp} = require('./browser');
const cases = require('./cases');
const {assert, sleep} = cases;

const kUsage = 'usage: node program_pages_test.js FOLDER';
const folder = process.argv[2];
if (!folder) {
  console.error(kUsage);
  process.exit(2);
}
const Space = {code: 'Space', key: ' ', windowsVirtualKeyCode: 0x20, text: ' '};
const ArrowRight = {code: 'ArrowRight', key: 'ArrowRight', windowsVirtualKeyCode: 0x27};

const ArrowUp = {code: 'ArrowUp', key: 'ArrowUp', windowsVirtualKeyCode: 0x26};
const ArrowDown = {code: 'ArrowDown', key: 'ArrowDown', windowsVirtualKeyCode: 0x28};
const hold = async (client, key, ms) => { await keyDown(client, key); await sleep(ms); await keyUp(client, key); };
const heard = (client) => evaluate(client, 'window.vantirHost.stats.audioPeak > 1000');

// Each program: how it is played, and whether that makes a sound.
const programs = [
  {name: 'example_sprites', title: 'Ship among rocks', play: (client) => hold(client, ArrowRight, 1500)},
  {name: 'example_sound', title: 'Sound and the frame timer', sounds: true, play: (client) => hold(client, Space, 300)},
  // Firing while the ship sweeps up and down until a shot meets an enemy (its blast).
  {name: 'example_scroller', sounds: true, play: async (client) => {
    await keyDown(client, Space);
    for (let i = 0; i < 12 && !(await heard(client)); ++i) await hold(client, i % 2 ? ArrowDown : ArrowUp, 1200);
    await keyUp(client, Space);
  }},
  {name: 'outside', title: 'outside', sounds: true, play: (client) => hold(client, Space, 300)},
];

// The program's visible canvas, as bytes.
const canvasPixels = `(() => {
  const c = [...document.querySelectorAll(".vw-window canvas.vw-control")].find(c => c.offsetParent !== null);
  if (!c) return null;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return btoa(s); })()`;
function lit(rgba) {
  let n = 0;
  for (let i = 0; i < rgba.length; i += 4) if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 60) ++n;
  return n;
}

for (const program of programs) {
  if (!fs.existsSync(path.join(folder, program.name, 'index.html'))) continue;
  cases.test(`${program.name}: starts, draws, takes its keys${program.sounds ? ' and sounds' : ''}`, async (page) => {
    const {client} = page;
    await client.Page.navigate({url: `${page.base}/${program.name}/index.html`});
    await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the first frame');
    if (program.title) {
      const title = await evaluate(client, 'document.title');
      assert(title === program.title, `the page's title is ${title}`);
    }
    const before = Buffer.from(await evaluate(client, canvasPixels), 'base64');
    assert(lit(before) > 0, 'the canvas is black');
    await program.play(client);
    // (A frame the same as the one before is not presented again.)
    let after = before;
    for (let tries = 0; tries < 50 && after.equals(before); ++tries) {
      await sleep(100);
      after = Buffer.from(await evaluate(client, canvasPixels), 'base64');
    }
    assert(after.length === before.length && !after.equals(before), 'the canvas did not change');
    if (program.sounds)
      await waitFor(client, 'window.vantirHost.stats.audioPeak > 1000', 'its sound in the mixer\'s output', 20000);
    const status = await evaluate(client, "document.getElementById('vantir-status').textContent");
    assert(!status, `the page says: ${status}`);
  });
}

// What a first visit to a page fetches is every file of its folder, sent to a
// browser as its Brotli twin: at most this many bytes a page. (gzip's are printed.)
const kCeiling = 400 * 1024;
cases.test(`a first visit to each page is sent at most ${kCeiling / 1024} kB`, async () => {
  const over = [];
  for (const program of programs) {
    const page = path.join(folder, program.name);
    if (!fs.existsSync(page)) continue;
    let sent = 0, gzip = 0;
    for (const name of fs.readdirSync(page).filter((n) => !/\.(gz|br)$/.test(n))) {
      const file = path.join(page, name);
      assert(fs.existsSync(file + '.br') && fs.existsSync(file + '.gz'), `${file} has no compressed twins`);
      sent += fs.statSync(file + '.br').size;
      gzip += fs.statSync(file + '.gz').size;
    }
    console.log(`  ${program.name}: ${sent} bytes sent (Brotli), ${gzip} with gzip`);
    if (sent > kCeiling) over.push(`${program.name} ${sent}`);
  }
  assert(!over.length, `over the ceiling: ${over.join(', ')}`);
});

cases.main(kUsage);
