// The game's page in headless Chromium: node page_test.js BUILD/WEB REFERENCE_TOOL
// (REFERENCE_TOOL is web_reference_frame, which plays the same game on the headless
// host and writes its frame). Prints one line per case and "N passed, N failed".
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {evaluate, waitFor, KEYS, letter, keyDown, keyUp, press} = require('./browser');
const cases = require('./cases');
const {assert, sleep, centre} = cases;
const {storeLowRanking} = require('./page_fixtures');

const kUsage = 'usage: node page_test.js BUILD/WEB WEB_REFERENCE_FRAME';
const [pageFolder, referenceTool] = process.argv.slice(2);
if (!pageFolder || !referenceTool) {
  console.error(kUsage);
  process.exit(2);
}
// A game (--seed 2, F1 and no keys after it) that ends in about 1700 frames with a
// score that enters the default ranking, so it asks for a name. (A game that plays
// itself, --autoplay, enters nothing.)
const kSeed = 2;
// The heads-up line that counts frames per second, which a real clock makes differ
// from the headless host's virtual one: left out of the comparison.
const kFpsLine = {x: 0, y: 58, width: 120, height: 20};

// The game's field: the display's own window inside the main window.
const mainCanvas = '[...document.querySelectorAll(".vw-window canvas.vw-control")].find(c => c.offsetParent !== null)';
const canvasPixels = `(() => { const c = ${mainCanvas};
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return {width: c.width, height: c.height, rgba: btoa(s)}; })()`;
async function canvas(client) {
  const c = await evaluate(client, canvasPixels);
  return {width: c.width, height: c.height, rgba: Buffer.from(c.rgba, 'base64')};
}
// The paddle's centre: the lit pixels of the lowest rows.
function paddleX(frame) {
  let sum = 0, n = 0;
  for (let y = frame.height - 40; y < frame.height; ++y)
    for (let x = 0; x < frame.width; ++x) {
      const i = (y * frame.width + x) * 4;
      if (frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2] > 60) { sum += x; ++n; }
    }
  return n ? sum / n : NaN;
}
// These cases take the page's DevTools client (and the browser) and open the page by
// its address; the served address is known once the cases run.
let base = '';
function test(name, body) {
  cases.test(name, (page) => {
    base = page.base;
    return body(page.client, page.browser);
  });
}
const open = (client, query = '') => cases.open({client, base}, query);

test('the page shows the menu bar in Japanese and a 320 x 480 canvas', async (client) => {
  await open(client);
  const titles = await evaluate(client, '[...document.querySelectorAll(".vw-menu-title")].map(t => t.textContent)');
  assert(JSON.stringify(titles) === JSON.stringify(['ゲーム', '設定', 'ランキング', 'ヘルプ']), `menu bar ${titles}`);
  const size = await evaluate(client, `[${mainCanvas}.width, ${mainCanvas}.height]`);
  assert(size[0] === 320 && size[1] === 480, `canvas ${size}`);
  // The game menu with its stored shortcuts.
  await client.Input.dispatchMouseEvent({type: 'mousePressed', button: 'left', clickCount: 1,
    ...(await centre(client, '.vw-menu-title'))});
  const items = await waitFor(client, '(() => { const rows = [...document.querySelectorAll(".vw-dropdown .vw-item")]; ' +
    'return rows.length && rows.map(r => r.querySelector(".vw-caption").textContent + "|" + r.querySelector(".vw-shortcut").textContent); })()',
    'the game menu');
  assert(items.join(',') === '開始|F1,一時停止|F2,最小化|F3,終了|Esc', `game menu ${items}`);
  await press(client, KEYS.Escape);
});

test('Esc inside an open menu closes the menu and the program goes on', async (client) => {
  await open(client);
  await client.Input.dispatchMouseEvent({type: 'mousePressed', button: 'left', clickCount: 1,
    ...(await centre(client, '.vw-menu-title'))});
  await waitFor(client, '!!document.querySelector(".vw-dropdown")', 'the open menu');
  await press(client, KEYS.Escape);
  await waitFor(client, '!document.querySelector(".vw-dropdown")', 'the menu to close', 5000);
  await sleep(500);
  const running = await evaluate(client, `!document.getElementById('vantir-status').textContent && ${mainCanvas}.offsetParent !== null`);
  assert(running, 'the program ended or its window went');
  // And the next key reaches the game again: F1 starts a game.
  const before = await evaluate(client, 'window.vantirHost.stats.presents');
  await press(client, KEYS.F1);
  await waitFor(client, `window.vantirHost.stats.presents > ${before} + 30`, 'frames of a started game', 10000);
});

test('F1 starts a game and Left moves the paddle', async (client) => {
  await open(client, '?--seed=' + kSeed);
  // The idle field is drawn as the page settles (its start hint, again as the page
  // takes the keyboard), then no more until a game starts.
  let idle = await evaluate(client, 'window.vantirHost.stats.presents');
  for (let quiet = false, tries = 0; !quiet; ++tries) {
    assert(tries < 10, 'frames keep coming before a game started');
    await sleep(300);
    const now = await evaluate(client, 'window.vantirHost.stats.presents');
    quiet = now === idle;
    idle = now;
  }
  await press(client, KEYS.F1);
  await waitFor(client, `window.vantirHost.stats.presents > ${idle} + 5`, 'the game to start', 10000);
  const start = paddleX(await canvas(client));
  await keyDown(client, KEYS.ArrowLeft);
  await sleep(400);
  await keyUp(client, KEYS.ArrowLeft);
  const moved = paddleX(await canvas(client));
  assert(moved < start - 20, `paddle from ${start} to ${moved}`);
});

test('after a key the audio runs, played by an AudioWorklet the program feeds, and its output holds the bounce', async (client) => {
  // No script processor: it would call the page's main thread for every block it plays.
  const {identifier} = await client.Page.addScriptToEvaluateOnNewDocument({source:
    'window.vantirScriptProcessors = 0; const make = BaseAudioContext.prototype.createScriptProcessor; ' +
    'BaseAudioContext.prototype.createScriptProcessor = function() { ++window.vantirScriptProcessors; return make.apply(this, arguments); };'});
  try {
    await open(client, `?--seed=${kSeed}&--autoplay`);
  } finally {
    await client.Page.removeScriptToEvaluateOnNewDocument({identifier});
  }
  await press(client, KEYS.ArrowLeft);
  await waitFor(client, 'window.vantirHost.audio && window.vantirHost.audio.allowed', 'the audio to be allowed', 5000);
  // The autoplayed paddle returns the ball within a few seconds, with the hit sound.
  await waitFor(client, 'window.vantirHost.stats.audioPeak > 1000', 'the bounce in the mixer\'s output', 20000);
  assert(await evaluate(client, 'window.vantirScriptProcessors === 0 && window.vantirHost.audio.node instanceof AudioWorkletNode'),
         `the sound goes through ${await evaluate(client, 'window.vantirScriptProcessors')} script processors`);
  // Between sounds the output rests, and the game goes on.
  await waitFor(client, 'window.vantirHost.audio.ctx.state === "suspended"', 'the output to rest', 20000);
});

test('a game that places asks for the name, takes it typed, and keeps it after a reload; its frame is the desktop\'s', async (client) => {
  await open(client, `?--seed=${kSeed}`);
  await press(client, KEYS.F1);
  await waitFor(client, '!!document.querySelector("input.vw-control") && document.querySelector("input.vw-control").offsetParent !== null',
                'the name prompt', 60000);
  // The frame on the canvas is the one the headless host drew before the game ended.
  const shown = await canvas(client);
  compareWithDesktop(shown);
  await waitFor(client, 'document.activeElement === document.querySelector("input.vw-control")', 'the prompt to take the keys', 5000);
  for (const ch of 'web') await press(client, letter(ch));
  assert(await evaluate(client, 'document.querySelector("input.vw-control").value') === 'web', 'the typed name did not replace the default');
  await press(client, KEYS.Enter);
  await waitFor(client, '!document.querySelector("input.vw-control") || document.querySelector("input.vw-control").offsetParent === null',
                'the prompt to close', 5000);
  await sleep(500);
  await client.Page.reload();
  await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the reloaded page');
  await press(client, KEYS.F4);
  const ranking = await waitFor(client, '(() => { const t = [...document.querySelectorAll(".vw-window")].filter(w => w.offsetParent !== null)' +
    '.map(w => [...w.querySelectorAll("textarea, div.vw-control")].map(e => e.value || e.textContent).join("\\n")).join("\\n"); ' +
    'return t.includes("web") && t; })()', 'the ranking with the name', 10000);
  assert(/web/.test(ranking), 'ranking without the name');
});

test('with ?--lang=en the menus, the name prompt and the ranking speak English, and the default name is stored as before', async (client) => {
  // A ranking the game surely places in, whatever the cases before it stored.
  await storeLowRanking(client, base);
  await open(client, `?--seed=${kSeed}&--lang=en`);
  const titles = await evaluate(client, '[...document.querySelectorAll(".vw-menu-title")].map(t => t.textContent)');
  assert(JSON.stringify(titles) === JSON.stringify(['Game', 'Settings', 'Ranking', 'Help']), `menu bar ${titles}`);
  await press(client, KEYS.F1);
  const prompt = '[...document.querySelectorAll(".vw-window")].find(w => w.offsetParent !== null && w.querySelector("input.vw-control"))';
  await waitFor(client, `!!${prompt}`, 'the name prompt', 60000);
  const shown = await evaluate(client, `(() => { const w = ${prompt}; return {title: w.querySelector(".vw-title").textContent,
    label: w.querySelector("div.vw-control").textContent, name: w.querySelector("input.vw-control").value,
    buttons: [...w.querySelectorAll("button.vw-control")].map(b => b.textContent)}; })()`);
  assert(/^Rank \d+!$/.test(shown.title), `prompt caption ${shown.title}`);
  assert(shown.label === 'Please enter your name', `prompt ${shown.label}`);
  assert(shown.name === 'Anonymous', `offered name ${shown.name}`);
  assert(shown.buttons.join(',') === 'OK,Cancel', `buttons ${shown.buttons}`);
  await waitFor(client, 'document.activeElement === document.querySelector("input.vw-control")', 'the prompt to take the keys', 5000);
  await press(client, KEYS.Enter);
  await waitFor(client, `!${prompt}`, 'the prompt to close', 5000);
  await sleep(500);
  await client.Page.reload();
  await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the reloaded page');
  await press(client, KEYS.F4);
  const ranking = await waitFor(client, '(() => { const t = [...document.querySelectorAll(".vw-window")].filter(w => w.offsetParent !== null)' +
    '.map(w => [...w.querySelectorAll("textarea")].map(e => e.value).join("\\n")).join("\\n"); ' +
    'return t.includes("Anonymous") && t; })()', 'the ranking with the default name in English', 10000);
  assert(/^Rank +Name +Score +Blocks +Chain Date$/m.test(ranking), `ranking header ${ranking}`);
  const title = await evaluate(client, '[...document.querySelectorAll(".vw-window")].filter(w => w.offsetParent !== null && w.querySelector("textarea")).map(w => w.querySelector(".vw-title").textContent).join()');
  assert(title === 'Ranking', `ranking caption ${title}`);
  // In Japanese the same row shows the name as it is stored.
  await open(client);
  await press(client, KEYS.F4);
  await waitFor(client, '[...document.querySelectorAll("textarea")].some(e => e.offsetParent !== null && e.value.includes("匿名"))',
                'the ranking in Japanese with 匿名', 10000);
  await press(client, KEYS.Escape);
});

function compareWithDesktop(shown) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vantir-frame-')), 'frame.ppm');
  execFileSync(referenceTool, [String(kSeed), file]);
  const ppm = fs.readFileSync(file);
  const header = ppm.toString('latin1', 0, 64).split('\n');
  const [width, height] = header[2].split(' ').map(Number);
  const pixels = ppm.subarray(ppm.indexOf('255\n', 0, 'latin1') + 4);
  assert(width === shown.width && height === shown.height, `sizes ${width}x${height} and ${shown.width}x${shown.height}`);
  let differ = 0, first = null;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const inFps = x >= kFpsLine.x && x < kFpsLine.x + kFpsLine.width && y >= kFpsLine.y && y < kFpsLine.y + kFpsLine.height;
      if (inFps) continue;
      const i = (y * width + x) * 3, j = (y * width + x) * 4;
      if (pixels[i] !== shown.rgba[j] || pixels[i + 1] !== shown.rgba[j + 1] || pixels[i + 2] !== shown.rgba[j + 2]) {
        ++differ;
        first = first || `(${x}, ${y})`;
      }
    }
  fs.rmSync(path.dirname(file), {recursive: true, force: true});
  assert(differ === 0, `${differ} pixels differ from the desktop's frame, first at ${first} (${header[1]})`);
}

// The cases of what surrounds the game on the page are in files of their own.
for (const file of ['./pad_cases', './play_cases', './storage_cases', './page_cases'])
  require(file)({test, open, canvas, paddleX, sleep, assert, kSeed, base: () => base, pageFolder});

cases.main(kUsage);
