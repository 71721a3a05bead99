// The page around the game: its address's arguments, its loading (progress, missing
// files, the favicon, a Content-Security-Policy without 'unsafe-inline'), its own
// words and its document in the game's language, ending the program during a game,
// the browser's own keys, and what index.js carries.
'use strict';
const fs = require('fs');
const path = require('path');
const {serve, evaluate, waitFor, press, KEYS} = require('./browser');

const kStatus = '((document.getElementById("vantir-status") || {}).textContent || "")';

module.exports = function register({test, open, sleep, assert, base, pageFolder}) {
  async function status(client, url) {
    await client.Page.navigate({url});
    // The loader speaks the language in force too: its English word is no answer either.
    return waitFor(client, `${kStatus}.length > 0 && !/読み込み中|Loading…/.test(${kStatus}) && ${kStatus}`, `a word on ${url}`, 30000);
  }

  test('bad address arguments say what was wrong; --help shows what the page takes', async (client) => {
    const cases = [
      ['?--seed=abc', /--seed.*'abc'/],
      ['?--seed=', /--seed needs a value/],
      ['?--seed=-1', /--seed.*'-1'/],
      ['?--seed=4294967296', /--seed.*'4294967296'/],
      ['?--speed=3', /unknown option '--speed'/],
      ['?--help', /--seed=N[\s\S]*--autoplay[\s\S]*--gamepad/],
    ];
    for (const [query, expected] of cases) {
      const text = await status(client, `${base()}/${query}`);
      assert(expected.test(text), `${query}: ${text}`);
      if (query !== '?--help') assert(/開始できませんでした/.test(text), `${query}: ${text}`);
      // The way on is the page without the arguments that failed.
      const again = await evaluate(client, 'document.querySelector("#vantir-status a") && document.querySelector("#vantir-status a").href');
      assert(again === `${base()}/`, `${query}: the way on leads to ${again}`);
    }
  });

  test('the page speaks the language in force: its document, an unknown --lang and --help', async (client) => {
    await open(client);
    assert(await evaluate(client, 'document.documentElement.lang') === 'ja', 'the document is not in Japanese');
    await open(client, '?--lang=en');
    assert(await evaluate(client, 'document.documentElement.lang') === 'en', 'the document of an English game is not in English');
    for (const [query, expected, unexpected] of [
      ['?--lang=fr', /開始できませんでした[\s\S]*--lang[\s\S]*'fr'/, /[A-Za-z]{4,}(?<!lang)/],
      ['?--help', /--seed=N[\s\S]*乱数[\s\S]*--gamepad/, /random seed/],
      ['?--help&--lang=en', /--seed=N[\s\S]*random seed[\s\S]*--gamepad/, /乱数/],
    ]) {
      const text = await status(client, `${base()}/${query}`);
      assert(expected.test(text) && !unexpected.test(text.replace(/--[a-z]+|Vantir/g, '')), `${query}: ${text}`);
    }
  });

  test('ending the program during a game asks first: no plays on, yes ends; idle, Esc ends at once', async (client) => {
    const kBox = '(() => { const d = document.querySelector("dialog.vw-message"); return d && d.open && d; })()';
    const presents = 'window.vantirHost.stats.presents';
    await open(client, '?--seed=2');
    await press(client, KEYS.F1);
    await waitFor(client, `${presents} > 30`, 'the game to run', 10000);
    for (const how of ['Esc', 'the close box']) {
      if (how === 'Esc') await press(client, KEYS.Escape);
      else await evaluate(client, 'document.querySelector(".vw-close").click(), true');
      const box = await waitFor(client, `(() => { const d = ${kBox}; return d && {text: d.querySelector("p").textContent,
        icon: getComputedStyle(d.querySelector("p"), "::before").content,
        buttons: [...d.querySelectorAll("button")].map(b => b.textContent)}; })()`, `the question after ${how}`, 5000);
      assert(/ゲームの途中/.test(box.text) && box.buttons.join() === 'はい,いいえ', `${how}: ${JSON.stringify(box)}`);
      // An icon drawn with a letter every face has (a symbol many lack shows as an empty box).
      assert(/^"[ -~]+"$/.test(box.icon), `${how}: the icon is ${box.icon}`);
      assert(!(await evaluate(client, kStatus)), `${how}: the page ended before the answer`);
      if (how === 'Esc') {
        await evaluate(client, `${kBox}.querySelectorAll("button")[1].click(), true`);
        const before = await evaluate(client, presents);
        await waitFor(client, `${presents} > ${before} + 30`, 'the game to go on after no', 5000);
      } else {
        await evaluate(client, `${kBox}.querySelectorAll("button")[0].click(), true`);
        const ended = await waitFor(client, `${kStatus}.length > 0 && ${kStatus}`, 'the end after yes', 5000);
        assert(/終了しました/.test(ended), `after yes: ${ended}`);
      }
    }
    await open(client);
    await press(client, KEYS.Escape);
    const ended = await waitFor(client, `${kStatus}.length > 0 && ${kStatus}`, 'the end of an idle program', 5000);
    assert(/終了しました/.test(ended) && !(await evaluate(client, kBox)), `idle Esc: ${ended}`);
  });

  test('parameters that are not the page\'s are ignored', async (client) => {
    await open(client, '?utm_source=news&--seed=7&fbclid=abc123');
    assert(!(await evaluate(client, kStatus)), 'the page says something');
  });

  test('loading shows its progress; a missing file is named', async (client) => {
    await client.Network.enable();
    // About 2 Mbit/s: the progress must be seen.
    await client.Network.emulateNetworkConditions({offline: false, latency: 20, downloadThroughput: 250000, uploadThroughput: 250000});
    try {
      await client.Page.navigate({url: `${base()}/`});
      const seen = new Set();
      for (let i = 0; i < 600 && !(await evaluate(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0')); ++i) {
        seen.add(await evaluate(client, kStatus));
        await sleep(100);
      }
      const progress = [...seen].filter((t) => /\d+ ?%/.test(t));
      assert(progress.length >= 3, `progress shown: ${JSON.stringify([...seen])}`);
    } finally {
      await client.Network.emulateNetworkConditions({offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    }
    for (const missing of ['index.wasm', 'index.data', 'index.js']) {
      const {server, port} = await serve(pageFolder, 0, {missing: [missing]});
      try {
        const text = await status(client, `http://127.0.0.1:${port}/`);
        assert(text.includes(missing) && /読み込めませんでした/.test(text), `${missing} missing: ${text}`);
      } finally {
        server.close();
      }
    }
  });

  test('the page\'s own words follow the language chosen in the game\'s menu, on the next visit\'s loading too', async (client) => {
    // 設定 > Language / 言語 > caption, by the page's menus.
    async function choose(caption) {
      await evaluate(client, 'document.querySelectorAll(".vw-menu-title")[1].dispatchEvent(new MouseEvent("mousedown", {bubbles: true})), true');
      await waitFor(client, 'document.querySelector(".vw-dropdown") !== null', 'the settings menu', 5000);
      await evaluate(client, `[...document.querySelectorAll(".vw-dropdown .vw-item")].find(r => ` +
                             `r.querySelector(".vw-caption").textContent === ${JSON.stringify(caption)}).click(), true`);
    }
    const kFirstTitle = 'document.querySelector(".vw-menu-title").textContent';
    await open(client);
    try {
      await choose('English');
      await waitFor(client, `${kFirstTitle} === "Game"`, 'the menus in English', 5000);
      await press(client, KEYS.Escape);  // ends the program
      const ended = await waitFor(client, `${kStatus}.length > 0 && ${kStatus}`, 'the word on the end', 5000);
      assert(/Vantir has ended/.test(ended), `at the end: ${ended}`);
      // The next visit, with index.wasm held back: the loading already speaks English.
      let held = null;
      client.Fetch.requestPaused((e) => { held = e; });
      await client.Fetch.enable({patterns: [{urlPattern: '*index.wasm*'}]});
      try {
        await client.Page.navigate({url: `${base()}/`});
        const loading = await waitFor(client, `${kStatus}.length > 0 && ${kStatus}`, 'the loading words', 5000);
        await waitFor(client, `/Loading/.test(${kStatus})`, `the loading words in English, not "${loading}"`, 5000);
      } finally {
        await client.Fetch.disable();
        if (held) await client.Fetch.continueRequest({requestId: held.requestId}).catch(() => {});
      }
    } finally {
      // The cases after this one expect the game in Japanese.
      await open(client);
      await choose('日本語');
      await waitFor(client, `${kFirstTitle} === "ゲーム"`, 'the menus in Japanese again', 5000);
    }
  });

  test('the page loads with no request failing and runs under a policy without \'unsafe-inline\' scripts', async (client) => {
    const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'";
    const {server, port} = await serve(pageFolder, 0, {headers: {'Content-Security-Policy': policy}});
    const failed = [];
    // The one answer that may say no: whether the page's server offers the world
    // ranking service (this one does not).
    const probe = `http://127.0.0.1:${port}/api/v1/ranking?offset=0&count=1`;
    const onResponse = ({response}) => {
      if (response.status >= 400 && !(response.status === 404 && response.url === probe)) failed.push(`${response.status} ${response.url}`);
    };
    client.on('Network.responseReceived', onResponse);
    const {identifier} = await client.Page.addScriptToEvaluateOnNewDocument({source:
      'window.vantirViolations = []; document.addEventListener("securitypolicyviolation", (e) => vantirViolations.push(e.violatedDirective + " " + e.blockedURI));'});
    try {
      await client.Network.enable();
      await client.Page.navigate({url: `http://127.0.0.1:${port}/?--seed=3`});
      await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the first frame under the policy');
      await sleep(500);  // the favicon is asked for after the load
      const violations = await evaluate(client, 'window.vantirViolations');
      assert(violations.length === 0, `the policy blocked: ${violations.join(', ')}`);
      assert(failed.length === 0, `failed requests: ${failed.join(', ')}`);
      assert(await evaluate(client, '!!document.querySelector("link[rel~=icon]")'), 'no icon named');
    } finally {
      client.removeListener('Network.responseReceived', onResponse);
      await client.Page.removeScriptToEvaluateOnNewDocument({identifier});
      server.close();
    }
    const script = fs.readFileSync(path.join(pageFolder, 'index.js'), 'latin1');
    const root = path.resolve(__dirname, '..', '..');
    assert(!script.includes(root), `index.js names the build folder ${root}`);
  });

  test('the browser\'s own keys go through; the game\'s stay with it', async (client) => {
    await open(client);
    // After the page's own handlers: whether they kept the browser from acting. The key
    // is then held back here, so the browser does not reload or open its tools.
    await evaluate(client, 'window.vantirPrevented = {}, window.addEventListener("keydown", (e) => { ' +
                           'vantirPrevented[e.key] = e.defaultPrevented; e.preventDefault(); }), true');
    for (const k of [KEYS.F5, KEYS.F11, KEYS.F12, KEYS.Backspace, KEYS.F1]) await press(client, k);
    const prevented = await evaluate(client, 'window.vantirPrevented');
    assert(JSON.stringify(prevented) === JSON.stringify({F5: false, F11: false, F12: false, Backspace: false, F1: true}),
           `kept from the browser: ${JSON.stringify(prevented)}`);
  });
};
