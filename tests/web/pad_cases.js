// Gamepads on the page, with a pad injected in place of the browser's: with --gamepad
// the page starts with one connected, picks up one connected later, and the d-pad
// steers as the stick does; without it the page does not listen for pads at all (the
// browser would poll them every display frame).
'use strict';
const {evaluate, waitFor, press, KEYS} = require('./browser');

// navigator.getGamepads() answers with the test's pads (and counts, with the page's
// listeners for pads, in window.vantirPadListening); window.vantirTestPad(connect)
// makes a standard-layout pad in slot 0 (window.vantirPad, for the test to move),
// telling the page as a browser does once the pad's first button is pressed (or not,
// for a pad there before the page loaded: the address carries padBeforeLoad, a
// parameter the page leaves alone).
const kFakePads = `(() => {
  const pads = [null, null, null, null];
  window.vantirPadListening = 0;  // reads of the pads and listeners for them
  Object.defineProperty(Navigator.prototype, 'getGamepads',
                        {value: () => (++window.vantirPadListening, pads.slice()), configurable: true});
  const listen = window.addEventListener;
  window.addEventListener = function(type) {
    if (/^gamepad/.test(type)) ++window.vantirPadListening;
    return listen.apply(this, arguments);
  };
  window.vantirTestPad = (announce) => {
    const pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                 axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    pads[0] = window.vantirPad = pad;
    if (announce) {
      const e = new Event('gamepadconnected');
      Object.defineProperty(e, 'gamepad', {value: pad});
      window.dispatchEvent(e);
    }
    return true;
  };
  if (location.search.includes('padBeforeLoad')) window.vantirTestPad(false);
})()`;

module.exports = function register({test, open, canvas, paddleX, sleep, assert}) {
  async function withFakePads(client, body) {
    const {identifier} = await client.Page.addScriptToEvaluateOnNewDocument({source: kFakePads});
    try {
      await body();
    } finally {
      await client.Page.removeScriptToEvaluateOnNewDocument({identifier});
    }
  }
  // Starts a game, holds `hold` (a JavaScript statement on the test's pad) for a moment
  // and returns how far the paddle went (positive: right).
  async function steer(client, hold, release) {
    const idle = await evaluate(client, 'window.vantirHost.stats.presents');
    await press(client, KEYS.F1);
    await waitFor(client, `window.vantirHost.stats.presents > ${idle} + 5`, 'the game to start', 10000);
    const start = paddleX(await canvas(client));
    await evaluate(client, `(() => { const p = window.vantirPad; ${hold}; return true; })()`);
    await sleep(400);
    await evaluate(client, `(() => { const p = window.vantirPad; ${release}; return true; })()`);
    return paddleX(await canvas(client)) - start;
  }

  test('with --gamepad and a pad connected before the page loads, the page plays and the d-pad steers', async (client) => {
    await withFakePads(client, async () => {
      await open(client, '?--gamepad&padBeforeLoad');
      const moved = await steer(client, 'p.buttons[15].pressed = true; p.buttons[15].value = 1',
                                'p.buttons[15].pressed = false; p.buttons[15].value = 0');
      assert(moved > 20, `the d-pad's right moved the paddle by ${moved}`);
    });
  });

  test('with --gamepad, a pad connected after the page loaded steers with its stick', async (client) => {
    await withFakePads(client, async () => {
      await open(client, '?--gamepad');
      await evaluate(client, 'window.vantirTestPad(true)');
      await sleep(200);
      const moved = await steer(client, 'p.axes[0] = -1', 'p.axes[0] = 0');
      assert(moved < -20, `the stick's left moved the paddle by ${moved}`);
    });
  });

  test('with --gamepad the start button starts a game, and the first face button does while none runs', async (client) => {
    await withFakePads(client, async () => {
      for (const button of [9, 0]) {
        await open(client, '?--gamepad&padBeforeLoad');
        const idle = await evaluate(client, 'window.vantirHost.stats.presents');
        await evaluate(client, `(() => { const b = window.vantirPad.buttons[${button}]; b.pressed = true; b.value = 1; return true; })()`);
        await sleep(200);
        await evaluate(client, `(() => { const b = window.vantirPad.buttons[${button}]; b.pressed = false; b.value = 0; return true; })()`);
        await waitFor(client, `window.vantirHost.stats.presents > ${idle} + 30`, `a game started by button ${button}`, 5000);
      }
    });
  });

  test('without --gamepad the page neither listens for pads nor reads them', async (client) => {
    await withFakePads(client, async () => {
      await open(client);
      await evaluate(client, 'window.vantirTestPad(true)');
      await sleep(200);
      const moved = await steer(client, 'p.axes[0] = -1', 'p.axes[0] = 0');
      assert(Math.abs(moved) < 5, `the stick moved the paddle by ${moved}`);
      const reads = await evaluate(client, 'window.vantirPadListening');
      assert(reads === 0, `${reads} reads of or listeners for the pads`);
    });
  });
};
