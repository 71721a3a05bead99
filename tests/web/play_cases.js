// Playing as the page shows it: a hidden page pauses the game and its sound, an open
// menu stops it, the tab is named after the main window, the name prompt takes code
// page 932 bytes and only characters that code page has, saying which it left out,
// and leaves an input method's Enter alone, the Game Over screen rests,
// and the ranking lists its rows in a fixed-pitch face. The idle field says how to
// start and a paused one that it is paused; a window's pause ends as it closes.
'use strict';
const {evaluate, waitFor, press, KEYS} = require('./browser');
const {storeLowRanking, startPlacingGame, noticeBand, shownNoticeBand} = require('./page_fixtures');

const kPrompt = 'document.querySelector("input.vw-control")';
const kPromptShown = `(() => { const i = ${kPrompt}; return !!i && i.offsetParent !== null; })()`;
const kPresents = 'window.vantirHost.stats.presents';
const kMainCaption = '[...document.querySelectorAll(".vw-window")].find(w => w.querySelector(".vw-menubar").style.display !== "none").querySelector(".vw-title").textContent';

module.exports = function register({test, open, canvas, sleep, assert, kSeed, base}) {
  async function presentsIn(client, ms) {
    const before = await evaluate(client, kPresents);
    await sleep(ms);
    return (await evaluate(client, kPresents)) - before;
  }

  test('the idle field says how to start in the page\'s language, the pad\'s way with --gamepad, and a pause says so', async (client) => {
    const bands = {};
    for (const [query, what] of [['', 'Japanese'], ['?--lang=en', 'English'], ['?--gamepad', 'a pad']]) {
      await open(client, query);
      const band = await shownNoticeBand(() => canvas(client));
      assert(band.rows > 30 && band.yellow > 30, `${what}: the idle field shows no start hint (${band.rows} rows, ${band.yellow} yellow pixels)`);
      bands[what] = band;
    }
    assert(!bands.Japanese.pixels.equals(bands.English.pixels), 'the start hint is the same in English');
    assert(bands['a pad'].rows > bands.Japanese.rows, `with a pad the hint names no more ways (${bands['a pad'].rows} rows)`);
    // A game's frames have no band; a pause draws the notice over the paused scene.
    await open(client, `?--seed=${kSeed}`);
    await press(client, KEYS.F1);
    assert(await presentsIn(client, 500) > 10, 'the game does not run');
    assert(!noticeBand(await canvas(client)).rows, 'a running game\'s frame has the band');
    await press(client, KEYS.F2);
    const paused = await shownNoticeBand(() => canvas(client), 2000);
    assert(paused.rows > 30 && paused.yellow > 30, `the paused field shows no notice (${paused.rows} rows)`);
    assert(await presentsIn(client, 500) <= 1, 'frames went on after the pause');
    await press(client, KEYS.F2);
    assert(await presentsIn(client, 500) > 10, 'the game did not go on');
    assert(!noticeBand(await canvas(client)).rows, 'the notice stays over the game');
  });

  test('F4 during a game holds it while the ranking is open and it runs on once the ranking closes; a pause of the player\'s stays', async (client) => {
    await open(client, `?--seed=${kSeed}`);
    await press(client, KEYS.F1);
    for (const playerPaused of [false, true]) {
      const what = playerPaused ? 'paused with F2' : 'running';
      if (playerPaused) await press(client, KEYS.F2);
      assert(playerPaused || await presentsIn(client, 500) > 10, 'the game does not run');
      await press(client, KEYS.F4);
      await waitFor(client, '[...document.querySelectorAll("textarea")].some(t => t.offsetParent !== null)', `${what}: the ranking`, 5000);
      assert(await evaluate(client, 'document.title') === 'Vantir [Pause]', `${what}: the ranking open, tab "${await evaluate(client, 'document.title')}"`);
      assert(await presentsIn(client, 500) <= 1, `${what}: the game ran behind the ranking`);
      await press(client, KEYS.Escape);
      await waitFor(client, '![...document.querySelectorAll("textarea")].some(t => t.offsetParent !== null)', `${what}: the ranking to close`, 5000);
      await sleep(300);
      const title = await evaluate(client, 'document.title');
      const frames = await presentsIn(client, 500);
      if (playerPaused)
        assert(title === 'Vantir [Pause]' && frames <= 1, `${what}: after the ranking, tab "${title}" and ${frames} frames`);
      else
        assert(title === 'Vantir' && frames > 10, `${what}: after the ranking, tab "${title}" and ${frames} frames`);
    }
  });

  test('a hidden page pauses the game and its sound, and the tab shows the caption', async (client) => {
    await open(client, `?--seed=${kSeed}&--autoplay`);
    await press(client, KEYS.ArrowLeft);  // allows sound
    assert(await evaluate(client, `document.title === ${kMainCaption} && document.title === "Vantir"`),
           `tab "${await evaluate(client, 'document.title')}"`);
    assert(await presentsIn(client, 500) > 10, 'the game does not run');
    // Another tab in the same window hides this one.
    const {targetId} = await client.Target.createTarget({url: 'about:blank'});
    try {
      await waitFor(client, 'document.visibilityState === "hidden"', 'the page to be hidden', 5000);
      await sleep(300);
      const hiddenFrames = await presentsIn(client, 1000);
      assert(hiddenFrames <= 1, `${hiddenFrames} frames while hidden`);
      assert(await evaluate(client, 'window.vantirHost.audio.ctx.state') !== 'running', 'the sound plays on');
      assert(await evaluate(client, 'document.title') === 'Vantir [Pause]', `tab "${await evaluate(client, 'document.title')}"`);
    } finally {
      await client.Target.closeTarget({targetId});
    }
    await client.Target.activateTarget({targetId: (await client.Target.getTargetInfo()).targetInfo.targetId});
    await waitFor(client, 'document.visibilityState === "visible"', 'the page to be seen again', 5000);
    await waitFor(client, `${kPresents} > 0 && document.title === "Vantir"`, 'the caption without [Pause]', 5000);
    assert(await presentsIn(client, 500) > 10, 'the game did not go on');
  });

  test('an open menu stops the game until it closes', async (client) => {
    await open(client, `?--seed=${kSeed}&--autoplay`);
    assert(await presentsIn(client, 500) > 10, 'the game does not run');
    await evaluate(client, 'document.querySelector(".vw-menu-title").dispatchEvent(new MouseEvent("mousedown", {bubbles: true})), true');
    await waitFor(client, 'document.querySelector(".vw-dropdown") !== null', 'the menu to open', 5000);
    await sleep(300);
    const underMenu = await presentsIn(client, 1000);
    assert(underMenu <= 1, `${underMenu} frames under the open menu`);
    await press(client, KEYS.Escape);
    await waitFor(client, 'document.querySelector(".vw-dropdown") === null', 'the menu to close', 5000);
    assert(await presentsIn(client, 500) > 10, 'the game did not go on once the menu closed');
  });

  test('the name prompt counts code page 932 bytes, leaves out what the code page lacks, keeps an input method\'s Enter, and Game Over rests', async (client) => {
    await storeLowRanking(client, base());
    await startPlacingGame(client, open, kSeed);
    await waitFor(client, kPromptShown, 'the name prompt', 90000);
    await waitFor(client, `document.activeElement === ${kPrompt}`, 'the prompt to take the keys', 5000);
    // 11 two-byte characters: the ranking keeps 20 bytes.
    await client.Input.insertText({text: 'あ'.repeat(11)});
    const typed = await evaluate(client, `${kPrompt}.value`);
    assert(typed === 'あ'.repeat(10), `the box holds "${typed}"`);
    // What code page 932 lacks is not taken, and the prompt says which characters.
    await evaluate(client, `${kPrompt}.select(), true`);
    await client.Input.insertText({text: 'Zoë😀한글'});
    const left = await waitFor(client, `(() => { const w = ${kPrompt}.closest(".vw-window");
      const note = [...w.querySelectorAll("div.vw-control")].map(d => d.textContent).find(t => t.includes("「"));
      return note && {value: ${kPrompt}.value, note}; })()`, 'the word on the characters left out', 2000);
    assert(left.value === 'Zo' && left.note.includes('ë😀한글'), `the box holds "${left.value}", the prompt says "${left.note}"`);
    // A conversion committed with Enter: the Enter is the input method's.
    await evaluate(client, `${kPrompt}.select(), true`);
    await client.Input.imeSetComposition({text: 'か', selectionStart: 1, selectionEnd: 1});
    await client.Input.dispatchKeyEvent({type: 'rawKeyDown', code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 0x0D});
    await client.Input.insertText({text: 'か'});
    await client.Input.dispatchKeyEvent({type: 'keyUp', code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 0x0D});
    await sleep(500);
    assert(await evaluate(client, kPromptShown), 'the conversion\'s Enter closed the prompt');
    assert(await evaluate(client, `${kPrompt}.value`) === 'か', `the box holds "${await evaluate(client, `${kPrompt}.value`)}"`);
    await press(client, KEYS.Enter);
    await waitFor(client, `!${kPromptShown}`, 'the prompt to close', 5000);
    await sleep(500);
    // The program waits once for each frame's time.
    const waits = await evaluate(client, 'window.vantirHost.stats.waits');
    await sleep(1000);
    const frames = (await evaluate(client, 'window.vantirHost.stats.waits')) - waits;
    assert(frames <= 10, `the unchanging Game Over screen took ${frames} frames in a second`);

    // The ranking's rows, "か" among them, are equally wide in the memo's face.
    await press(client, KEYS.F4);
    const widths = await waitFor(client, `(() => {
      const memo = [...document.querySelectorAll("textarea.vw-control")].find(m => m.offsetParent !== null);
      if (!memo || !memo.value.includes("か")) return null;
      const style = getComputedStyle(memo);
      const ctx = document.createElement("canvas").getContext("2d");
      ctx.font = style.fontSize + " " + style.fontFamily;
      return memo.value.split("\\n").filter(l => /位:/.test(l)).map(l => ctx.measureText(l).width);
    })()`, 'the ranking', 10000);
    assert(widths.length === 10 && Math.max(...widths) - Math.min(...widths) < 1, `row widths ${widths.map(Math.round)}`);
    await press(client, KEYS.Escape);
  });
};
