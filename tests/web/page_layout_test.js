// The game's page on screens of several sizes in headless Chromium: windows kept
// inside the page as it changes, a phone's touch screen, and sharp pixels at scale 2.
//   node page_layout_test.js BUILD/WEB
'use strict';
const {evaluate, waitFor, KEYS, keyDown, keyUp, press} = require('./browser');
const {test, assert, sleep, open, centre, main} = require('./cases');
const {decodePng} = require('./png');
const {shownNoticeBand} = require('./page_fixtures');

// The screen the page is shown on: CSS pixels, device pixels per CSS pixel, and a
// phone's touch screen or not.
async function screen(client, width, height, {scale = 1, phone = false} = {}) {
  await client.Emulation.setDeviceMetricsOverride({width, height, deviceScaleFactor: scale, mobile: phone,
                                                   screenWidth: width, screenHeight: height});
  await client.Emulation.setTouchEmulationEnabled({enabled: phone, maxTouchPoints: phone ? 5 : 1});
  await client.Emulation.setEmitTouchEventsForMouse({enabled: false});
}

const shownWindows = '[...document.querySelectorAll(".vw-window")].filter(w => w.offsetParent !== null)';
// The boxes of the windows shown, of the field (the display's canvas) and of the
// desktop, in CSS pixels.
const boxes = `(() => { const r = (e) => { const b = e.getBoundingClientRect(); return {left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height}; };
  const field = [...document.querySelectorAll(".vw-window canvas.vw-control")].find(c => c.offsetParent !== null);
  return {windows: ${shownWindows}.map(w => ({title: w.querySelector(".vw-title").textContent, box: r(w)})),
          field: field && r(field), desktop: r(document.getElementById("vantir-desktop"))}; })()`;
const inside = (box, area) => box.left >= area.left - 0.5 && box.top >= area.top - 0.5 &&
                              box.right <= area.right + 0.5 && box.bottom <= area.bottom + 0.5;
async function allInside(client, what) {
  const b = await waitFor(client, `(() => { const b = ${boxes}; return b.windows.length && b; })()`, 'a window');
  for (const w of b.windows) assert(inside(w.box, b.desktop), `${what}: ${w.title} at ${JSON.stringify(w.box)} outside ${JSON.stringify(b.desktop)}`);
  return b;
}
// The field keeps its shape, 320 x 480.
function assertFieldShape(field) {
  assert(Math.abs(field.width / field.height - 320 / 480) < 0.01, `field ${field.width} x ${field.height} lost its shape`);
}

async function tap(client, point) {
  const p = {x: point.x, y: point.y};
  await client.Input.dispatchTouchEvent({type: 'touchStart', touchPoints: [p]});
  await client.Input.dispatchTouchEvent({type: 'touchEnd', touchPoints: []});
  await sleep(100);
}
async function tapOn(client, selector, what) {
  const point = await waitFor(client, `(() => { const e = [...document.querySelectorAll(${JSON.stringify(selector)})]` +
    '.find(e => e.offsetParent !== null); if (!e) return null; const b = e.getBoundingClientRect(); ' +
    'return {x: b.x + b.width / 2, y: b.y + b.height / 2}; })()', what, 10000);
  await tap(client, point);
}
async function tapMenu(client, title, item) {
  await tapOn(client, `.vw-menu-title`, 'the menu bar');
  const titles = await evaluate(client, '[...document.querySelectorAll(".vw-menu-title")].map(t => t.textContent)');
  const index = titles.indexOf(title);
  assert(index >= 0, `no menu ${title} in ${titles}`);
  const at = await evaluate(client, `(() => { const b = document.querySelectorAll(".vw-menu-title")[${index}].getBoundingClientRect(); ` +
                                    'return {x: b.x + b.width / 2, y: b.y + b.height / 2}; })()');
  const open = await evaluate(client, '!!document.querySelector(".vw-dropdown")');
  if (open) await press(client, KEYS.Escape);
  await tap(client, at);
  if (!item) return;
  const row = await waitFor(client, `(() => { const r = [...document.querySelectorAll(".vw-dropdown .vw-item")]` +
    `.find(r => r.querySelector(".vw-caption").textContent === ${JSON.stringify(item)}); if (!r) return null; ` +
    'const b = r.getBoundingClientRect(); return {x: b.x + b.width / 2, y: b.y + b.height / 2}; })()', `the item ${item}`, 5000);
  await tap(client, row);
}
// Holds a finger on the field at fraction fx of its width for ms.
async function holdOnField(client, fx, ms) {
  const f = (await evaluate(client, boxes)).field;
  const p = {x: f.left + f.width * fx, y: f.top + f.height * 0.6};
  await client.Input.dispatchTouchEvent({type: 'touchStart', touchPoints: [p]});
  await sleep(ms);
  await client.Input.dispatchTouchEvent({type: 'touchEnd', touchPoints: []});
}

const presents = 'window.vantirHost.stats.presents';
const fieldPixels = `(() => { const c = [...document.querySelectorAll(".vw-window canvas.vw-control")].find(c => c.offsetParent !== null);
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return {width: c.width, height: c.height, rgba: s}; })()`;
async function field(client) {
  const f = await evaluate(client, fieldPixels);
  return {width: f.width, height: f.height, rgba: Buffer.from(f.rgba, 'latin1')};
}
// The paddle's centre: the middle of the longest lit run in a row through it (the
// paddle is 64 pixels wide, the ball half that).
function paddleX(frame) {
  const y = frame.height - 22;
  let best = 0, bestStart = 0, start = -1;
  for (let x = 0; x <= frame.width; ++x) {
    const i = (y * frame.width + x) * 4;
    const lit = x < frame.width && frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2] > 60;
    if (lit && start < 0) start = x;
    if (!lit && start >= 0) {
      if (x - start > best) { best = x - start; bestStart = start; }
      start = -1;
    }
  }
  return best ? bestStart + best / 2 : NaN;
}

test('the game window stays inside the page as the browser window changes, and keeps its shape', async ({client, base}) => {
  await screen(client, 1024, 768);
  await open({client, base});
  const start = await allInside(client, 'at 1024 x 768');
  assert(Math.abs(start.field.height - 480) < 0.5, `field ${start.field.height} high at 1024 x 768`);
  // Too low for the window: moved up, then shrunk, the paddle's row still shown.
  await screen(client, 1024, 500);
  await sleep(300);
  const low = await allInside(client, 'at 1024 x 500');
  assert(low.field.height < 480, `field not shrunk at 1024 x 500 (${low.field.height})`);
  assertFieldShape(low.field);
  // Narrow: moved in from the right, at full size.
  await screen(client, 360, 900);
  await sleep(300);
  const narrow = await allInside(client, 'at 360 x 900');
  assert(Math.abs(narrow.field.height - 480) < 0.5, `field ${narrow.field.height} high at 360 x 900`);
  // Large again: back where the program put it.
  await screen(client, 1024, 768);
  await sleep(300);
  const back = await allInside(client, 'at 1024 x 768 again');
  assert(Math.abs(back.windows[0].box.left - start.windows[0].box.left) < 1 &&
         Math.abs(back.windows[0].box.top - start.windows[0].box.top) < 1, 'the window did not go back to its place');
});

test('dragging the title bar moves the window inside the page, and the program keeps the place', async ({client, base}) => {
  await screen(client, 1024, 768);
  await open({client, base});
  const before = (await evaluate(client, boxes)).windows[0].box;
  const grip = {x: before.left + 40, y: before.top + 10};
  await client.Input.dispatchMouseEvent({type: 'mousePressed', button: 'left', clickCount: 1, ...grip});
  for (let i = 1; i <= 5; ++i)
    await client.Input.dispatchMouseEvent({type: 'mouseMoved', button: 'left', x: grip.x - 30 * i, y: grip.y + 10 * i});
  await client.Input.dispatchMouseEvent({type: 'mouseReleased', button: 'left', clickCount: 1, x: grip.x - 150, y: grip.y + 50});
  await sleep(300);
  const moved = (await evaluate(client, boxes)).windows[0].box;
  assert(Math.abs(moved.left - (before.left - 150)) < 1 && Math.abs(moved.top - (before.top + 50)) < 1,
         `dragged from ${before.left},${before.top} to ${moved.left},${moved.top}`);
  // Minimised and restored, the program shows it where it was dragged.
  await press(client, {code: 'F3', key: 'F3', windowsVirtualKeyCode: 0x72});
  await waitFor(client, '!!document.querySelector("#vantir-taskbar button")', 'the taskbar button', 5000);
  await client.Input.dispatchMouseEvent({type: 'mousePressed', button: 'left', clickCount: 1, ...(await centre(client, '#vantir-taskbar button'))});
  await client.Input.dispatchMouseEvent({type: 'mouseReleased', button: 'left', clickCount: 1, ...(await centre(client, '#vantir-taskbar button'))});
  const restored = await waitFor(client, `(() => { const b = ${boxes}; return b.windows.length && b.windows[0].box; })()`, 'the restored window', 5000);
  assert(Math.abs(restored.left - moved.left) < 1 && Math.abs(restored.top - moved.top) < 1,
         `restored at ${restored.left},${restored.top}, dragged to ${moved.left},${moved.top}`);
  // Dragged far past the edge, it stops at the edge.
  const grip2 = {x: restored.left + 40, y: restored.top + 10};
  await client.Input.dispatchMouseEvent({type: 'mousePressed', button: 'left', clickCount: 1, ...grip2});
  await client.Input.dispatchMouseEvent({type: 'mouseMoved', button: 'left', x: grip2.x + 2000, y: grip2.y + 2000});
  await client.Input.dispatchMouseEvent({type: 'mouseReleased', button: 'left', clickCount: 1, x: grip2.x + 2000, y: grip2.y + 2000});
  await sleep(200);
  await allInside(client, 'dragged past the corner');
});

test('a dialog placed for a larger page opens inside the page', async ({client, base}) => {
  await screen(client, 1280, 800);
  await open({client, base});
  // The ranking window is placed when it first opens: in the middle of 1280 x 800.
  await press(client, KEYS.F4);
  await waitFor(client, `${shownWindows}.length === 2`, 'the ranking window', 5000);
  await press(client, KEYS.Escape);
  await waitFor(client, `${shownWindows}.length === 1`, 'the ranking window to close', 5000);
  await screen(client, 640, 480);
  await sleep(300);
  await press(client, KEYS.F4);
  await waitFor(client, `${shownWindows}.length === 2`, 'the ranking window again', 5000);
  await allInside(client, 'the ranking window at 640 x 480');
  await press(client, KEYS.Escape);
});

test('on a phone, with touch alone, a player starts a game, steers and pauses', async ({client, base}) => {
  await screen(client, 360, 640, {scale: 2, phone: true});
  await open({client, base}, '?--seed=2');
  await allInside(client, 'on a 360 x 640 phone');
  await tapMenu(client, 'ゲーム', '開始');
  await waitFor(client, `${presents} > 30`, 'the game to start', 10000);
  const start = paddleX(await field(client));
  await holdOnField(client, 0.9, 500);
  const right = paddleX(await field(client));
  assert(right > start + 20, `a finger on the right moved the paddle from ${start} to ${right}`);
  await holdOnField(client, 0.1, 500);
  await sleep(200);
  const left = paddleX(await field(client));
  assert(left < right - 20, `a finger on the left moved the paddle from ${right} to ${left}`);
  await sleep(300);
  const after = paddleX(await field(client));
  assert(after === left, `the paddle went on moving after the finger left, from ${left} to ${after}`);
  await tapMenu(client, 'ゲーム', '一時停止');
  await sleep(300);
  const paused = await evaluate(client, presents);
  await sleep(500);
  assert(await evaluate(client, presents) === paused, 'frames went on after the pause');
});

test('on a phone the idle field says a tap starts a game, a tap does, and 遊び方 tells of touch and the pad in both languages', async ({client, base}) => {
  await screen(client, 1024, 768);
  await open({client, base});
  const keys = await shownNoticeBand(() => field(client));
  await screen(client, 360, 640, {scale: 2, phone: true});
  await open({client, base}, '?--seed=2');
  const touch = await shownNoticeBand(() => field(client));
  assert(touch.rows > keys.rows && touch.yellow > 30, `the hint on a touch screen has ${touch.rows} rows, ${keys.rows} without one`);
  const firstLine = (band) => band.pixels.subarray(0, 320 * 4 * 28);
  assert(!firstLine(touch).equals(firstLine(keys)), 'the hint\'s main line is the same with and without a touch screen');
  const idle = await evaluate(client, presents);
  const f = (await evaluate(client, boxes)).field;
  await tap(client, {x: f.left + f.width / 2, y: f.top + f.height / 2});
  await waitFor(client, `${presents} > ${idle} + 30`, 'a game started by a tap', 5000);
  for (const [query, menu, item, words] of [['', 'ヘルプ', '遊び方', ['タップ', 'ゲームパッド', 'スタートボタン']],
                                            ['?--lang=en', 'Help', 'How to play', ['Tap the field', 'Gamepad', 'Start button']]]) {
    await open({client, base}, query);
    await tapMenu(client, menu, item);
    const text = await waitFor(client, `[...document.querySelectorAll("textarea")].filter(t => t.offsetParent !== null).map(t => t.value).join("\\n")`,
                               `the ${item} window`, 5000);
    for (const w of words) assert(text.includes(w), `${item} does not tell of "${w}":\n${text}`);
    await press(client, KEYS.Escape);
  }
});

test('on a phone, swipes over the game neither go back in the history nor scroll the page', async ({client, base}) => {
  await screen(client, 360, 640, {scale: 2, phone: true});
  await client.Page.navigate({url: base + '/no-such-page'});
  await sleep(300);
  await open({client, base}, '?--seed=2');
  const url = await evaluate(client, 'location.href');
  const f = (await evaluate(client, boxes)).field;
  for (const [from, to] of [[[0.1, 0.5], [0.95, 0.5]], [[0.9, 0.5], [0.05, 0.5]], [[0.5, 0.2], [0.5, 0.95]], [[0.5, 0.9], [0.5, 0.05]]]) {
    const at = (t) => ({x: f.left + f.width * (from[0] + (to[0] - from[0]) * t), y: f.top + f.height * (from[1] + (to[1] - from[1]) * t)});
    await client.Input.dispatchTouchEvent({type: 'touchStart', touchPoints: [at(0)]});
    for (let i = 1; i <= 20; ++i) {
      await client.Input.dispatchTouchEvent({type: 'touchMove', touchPoints: [at(i / 20)]});
      await sleep(10);
    }
    await client.Input.dispatchTouchEvent({type: 'touchEnd', touchPoints: []});
    await sleep(1500);
    assert(await evaluate(client, 'location.href') === url, `a swipe left the page for ${await evaluate(client, 'location.href')}`);
    const scrolled = await evaluate(client, '[window.scrollX, window.scrollY, document.scrollingElement.scrollTop, document.getElementById("vantir-desktop").scrollTop]');
    assert(scrolled.every((v) => v === 0), `a swipe scrolled the page: ${scrolled}`);
  }
  assert(await evaluate(client, '!!window.vantirHost && !document.getElementById("vantir-status").textContent'), 'the game ended');
});

test('on a phone, the ranking window fits the screen and a tap on its close box closes it', async ({client, base}) => {
  await screen(client, 360, 640, {scale: 2, phone: true});
  await open({client, base});
  await tapMenu(client, 'ランキング');
  await waitFor(client, `${shownWindows}.length === 2`, 'the ranking window', 5000);
  await allInside(client, 'the ranking window on a phone');
  const closeBoxes = await evaluate(client, `${shownWindows}.map(w => { const c = w.querySelector(".vw-close"); return !!c && c.offsetParent !== null; })`);
  assert(closeBoxes.every(Boolean), `windows without a close box: ${closeBoxes}`);
  await tapOn(client, '.vw-window.vw-closable:not(:has(.vw-menubar:not([style*="none"]))) .vw-close', 'the ranking window\'s close box');
  await waitFor(client, `${shownWindows}.length === 1`, 'the ranking window to close', 5000);
});

test('on a phone, the name prompt fits and takes a name by touch', async ({client, base}) => {
  await screen(client, 360, 640, {scale: 2, phone: true});
  // A game started by a tap and left alone (--seed 2) ends with a score that places.
  await open({client, base}, '?--seed=2');
  await tapMenu(client, 'ゲーム', '開始');
  await waitFor(client, '(() => { const i = document.querySelector("input.vw-control"); return i && i.offsetParent !== null; })()',
                'the name prompt', 90000);
  await allInside(client, 'the name prompt on a phone');
  await tapOn(client, 'input.vw-control', 'the name box');
  await evaluate(client, 'document.querySelector("input.vw-control").select(), true');
  await client.Input.insertText({text: 'touch'});
  await tapOn(client, 'button.vw-control.vw-default', 'the OK button');
  await waitFor(client, '(() => { const i = document.querySelector("input.vw-control"); return !i || i.offsetParent === null; })()', 'the prompt to close', 5000);
  await tapMenu(client, 'ランキング');
  await waitFor(client, `${shownWindows}.some(w => [...w.querySelectorAll("textarea")].some(t => t.value.includes("touch")))`,
                'the ranking with the name', 5000);
});

test('the paddle is drawn at every scale the field is shown at, a phone held sideways included', async ({client, base}) => {
  for (const [width, height, options, what] of [[1024, 500, {}, 'a window 500 high'], [1024, 480, {}, 'a window 480 high'],
                                                [1024, 400, {}, 'a window 400 high'],
                                                [640, 360, {scale: 2, phone: true}, 'a phone held sideways']]) {
    await screen(client, width, height, options);
    await open({client, base}, '?--seed=2');
    await press(client, KEYS.F1);
    await waitFor(client, `${presents} > 30`, `the game to run in ${what}`, 10000);
    const shown = (await evaluate(client, boxes)).field;
    const x = paddleX(await field(client));
    assert(!Number.isNaN(x) && Math.abs(x - 160) < 40,
           `${what}: the field at scale ${(shown.height / 480).toFixed(3)} shows the paddle at ${x}`);
  }
  await screen(client, 1024, 768);
});

test('on a phone held upright every menu and submenu opens inside the screen, with rows and close boxes a finger can hit', async ({client, base}) => {
  await screen(client, 360, 640, {scale: 2, phone: true});
  await open({client, base});
  const close = await evaluate(client, '(() => { const b = [...document.querySelectorAll(".vw-close")].find(c => c.offsetParent !== null)' +
                                      '.getBoundingClientRect(); return {width: b.width, height: b.height}; })()');
  assert(close.height >= 40 && close.width >= 40, `close box ${close.width} x ${close.height}`);
  for (const [row, captions] of [['スピード', ['高速', '中速', '低速']], ['Language / 言語', ['日本語', 'English']]]) {
    await tapMenu(client, '設定', null);
    const at = await waitFor(client, `(() => { const r = [...document.querySelectorAll(".vw-dropdown .vw-item")]` +
      `.find(r => r.querySelector(".vw-caption").textContent === ${JSON.stringify(row)}); if (!r) return null; ` +
      'const b = r.getBoundingClientRect(); return {x: b.x + b.width / 2, y: b.y + b.height / 2}; })()', `the row ${row}`, 5000);
    await tap(client, at);
    const shown = await waitFor(client, `(() => { const out = [];
      for (const m of document.querySelectorAll(".vw-dropdown")) {
        const b = m.getBoundingClientRect();
        if (b.width) out.push({flyout: m.classList.contains("vw-flyout"), left: b.left, right: b.right, top: b.top, bottom: b.bottom,
          rows: [...m.children].filter(r => r.classList.contains("vw-item")).map(r => ({caption: r.querySelector(".vw-caption").textContent,
            height: r.getBoundingClientRect().height}))});
      }
      return out.some(m => m.flyout) && out; })()`, `the submenu of ${row}`, 5000);
    for (const m of shown) {
      assert(m.left >= 0 && m.top >= 0 && m.right <= 360 && m.bottom <= 640,
             `a menu of ${m.rows.map(r => r.caption)} at x ${m.left} to ${m.right}, y ${m.top} to ${m.bottom}`);
      for (const r of m.rows) assert(r.height >= 40, `the row ${r.caption} is ${r.height} high`);
    }
    const flyout = shown.find(m => m.flyout).rows.map(r => r.caption);
    assert(JSON.stringify(flyout.slice(0, captions.length)) === JSON.stringify(captions), `the submenu of ${row} shows ${flyout}`);
    await press(client, KEYS.Escape);
    await waitFor(client, '!document.querySelector(".vw-dropdown")', 'the menu to close', 5000);
  }
});

test('at scale 2 every pixel of the field is a sharp 2 x 2 square', async ({client, base}) => {
  await screen(client, 900, 800, {scale: 2});
  await open({client, base}, '?--seed=2');
  await press(client, KEYS.F1);
  await waitFor(client, `${presents} > 60`, 'the game to run', 10000);
  await press(client, {code: 'F2', key: 'F2', windowsVirtualKeyCode: 0x71});
  await sleep(300);
  const frame = await field(client);
  const f = (await evaluate(client, boxes)).field;
  const shot = decodePng(Buffer.from((await client.Page.captureScreenshot(
    {format: 'png', clip: {x: f.left, y: f.top, width: f.width, height: f.height, scale: 1}, captureBeyondViewport: false})).data, 'base64'));
  assert(shot.width === 640 && shot.height === 960, `screenshot ${shot.width} x ${shot.height}`);
  let soft = 0, first = '';
  for (let y = 0; y < 480; ++y)
    for (let x = 0; x < 320; ++x) {
      const i = (y * 320 + x) * 4;
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
        const j = ((2 * y + dy) * 640 + 2 * x + dx) * 4;
        if (Math.abs(shot.rgba[j] - frame.rgba[i]) > 2 || Math.abs(shot.rgba[j + 1] - frame.rgba[i + 1]) > 2 ||
            Math.abs(shot.rgba[j + 2] - frame.rgba[i + 2]) > 2) {
          ++soft;
          first = first || `(${x}, ${y})`;
          break;
        }
      }
    }
  assert(soft === 0, `${soft} of the field's pixels are not shown as their own 2 x 2 square, first at ${first}`);
  await press(client, {code: 'F2', key: 'F2', windowsVirtualKeyCode: 0x71});
});

main('usage: node page_layout_test.js BUILD/WEB');
