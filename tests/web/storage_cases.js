// The ranking in the browser's storage: two tabs that both enter a result keep both,
// a storage that refuses to save is found as the page starts or at once when it
// refuses a save, and said in plain words, the results kept in memory; a browser with no storage
// plays with the ranking in memory and says so once.
'use strict';
const CDP = require('chrome-remote-interface');
const {evaluate, waitFor, press, KEYS} = require('./browser');
const {storeLowRanking, startPlacingGame} = require('./page_fixtures');

const kPromptShown = '(() => { const i = document.querySelector("input.vw-control"); return !!i && i.offsetParent !== null; })()';
const kMessage = '(() => { const d = document.querySelector("dialog.vw-message"); return d && d.open && d.textContent; })()';
const kRankingText = '[...document.querySelectorAll(".vw-window")].filter(w => w.offsetParent !== null)' +
  '.map(w => [...w.querySelectorAll("textarea, div.vw-control")].map(e => e.value || e.textContent).join("\\n")).join("\\n")';

// Waits for the placing game's name prompt and answers it with name.
async function answerPrompt(client, name) {
  await waitFor(client, kPromptShown, 'the name prompt', 90000);
  await waitFor(client, 'document.activeElement === document.querySelector("input.vw-control")', 'the prompt to take the keys', 5000);
  await client.Input.insertText({text: name});
  await press(client, KEYS.Enter);
  await waitFor(client, `!${kPromptShown}`, 'the prompt to close', 10000);
}

module.exports = function register({test, open, sleep, assert, kSeed, base}) {
  test('two tabs that each enter a result keep both in the stored ranking', async (client, browser) => {
    await storeLowRanking(client, base());
    await startPlacingGame(client, open, kSeed);
    // The other tab in a window of its own, so that both are seen and play at once.
    const {targetId} = await client.Target.createTarget({url: 'about:blank', newWindow: true});
    const other = await CDP({port: browser.port, target: targetId});
    try {
      await Promise.all([other.Page.enable(), other.Runtime.enable()]);
      await startPlacingGame(other, open, kSeed);
      await answerPrompt(other, 'tab2');
      await sleep(300);
      // This tab read the ranking before the other saved; its save keeps the other's row.
      await answerPrompt(client, 'tab1');
      await sleep(300);
    } finally {
      await other.close();
      await client.Target.closeTarget({targetId});
    }
    await open(client);
    await press(client, KEYS.F4);
    const ranking = await waitFor(client, `(() => { const t = ${kRankingText}; return t.includes("tab1") && t; })()`, 'the ranking', 10000);
    assert(ranking.includes('tab2'), `the other tab's result is gone:\n${ranking}`);
    await press(client, KEYS.Escape);
  });

  // The origin's quota cut to one byte, for the length of body.
  async function withFullStorage(client, body) {
    try {
      await body(async () => client.Storage.overrideQuotaForOrigin({origin: base(), quotaSize: 1}));
    } finally {
      await client.Storage.overrideQuotaForOrigin({origin: base()});
    }
  }
  const kNotices = '[...document.querySelectorAll(".vantir-notice")].map(n => n.textContent)';
  // A result entered just now, seen in the ranking window at once (the page takes
  // keys and draws while the storage answers, or after it has).
  async function assertResultShown(client, name, what) {
    await press(client, KEYS.F4);
    const ranking = await waitFor(client, `(() => { const t = ${kRankingText}; return t.includes(${JSON.stringify(name)}) && t; })()`,
                                  `${what}: the ranking with ${name}`, 2000);
    assert(ranking, `${what}: ${name} is not in the ranking`);
    await press(client, KEYS.Escape);
  }

  test('a save the storage refuses is known at once, said in plain words, and the result stays', async (client) => {
    await storeLowRanking(client, base());
    await withFullStorage(client, async (fill) => {
      await startPlacingGame(client, open, kSeed);
      const checked = Date.now();
      assert((await evaluate(client, kNotices)).length === 0, 'a notice before the storage was full');
      await fill();
      // Chromium's IndexedDB trusts the room it found at the page's start for 30 s and
      // takes writes until then: the save comes later, whatever the game's length.
      await waitFor(client, kPromptShown, 'the name prompt', 90000);
      await sleep(Math.max(0, checked + 31000 - Date.now()));
      await answerPrompt(client, 'refused');
      const notice = await waitFor(client, `${kNotices}.join("\\n")`, 'the word on the refused save', 1000);
      assert(/保存/.test(notice) && !/\/vantir|Vantir\.rnk|エラー|error/i.test(notice), `notice: ${notice}`);
      await assertResultShown(client, 'refused', 'after a refused save');
      assert(!(await evaluate(client, kMessage)), `a message box: ${await evaluate(client, kMessage)}`);
    });
  });

  test('a storage that refuses writes before the page opens is found as it starts, said once in plain words, and results stay', async (client) => {
    await storeLowRanking(client, base());
    await withFullStorage(client, async (fill) => {
      await fill();
      await startPlacingGame(client, open, kSeed);
      const notice = await waitFor(client, `${kNotices}.join("\\n")`, 'the word on the refusing storage', 3000);
      assert(/保存/.test(notice) && !/\/vantir|Vantir\.rnk|エラー|error/i.test(notice), `notice: ${notice}`);
      // The game started with F1 at once runs meanwhile: the check did not hold the page.
      assert(await evaluate(client, 'window.vantirHost.stats.presents') > 0, 'no frame drawn');
      await answerPrompt(client, 'refusing');
      await sleep(500);
      assert((await evaluate(client, kNotices)).length === 1, `told more than once: ${await evaluate(client, kNotices)}`);
      assert(!(await evaluate(client, kMessage)), `a message box: ${await evaluate(client, kMessage)}`);
      await assertResultShown(client, 'refusing', 'in a refusing storage');
    });
  });

  test('with no IndexedDB the page plays, keeps results in memory and says so once', async (client) => {
    const {identifier} = await client.Page.addScriptToEvaluateOnNewDocument(
      {source: 'Object.defineProperty(window, "indexedDB", {value: undefined, configurable: true});'});
    try {
      await startPlacingGame(client, open, kSeed);
      const notices = await evaluate(client, '[...document.querySelectorAll(".vantir-notice")].map(n => n.textContent)');
      assert(notices.length === 1 && /保存/.test(notices[0]), `notices: ${JSON.stringify(notices)}`);
      await answerPrompt(client, 'memory');
      await sleep(1000);
      assert(!(await evaluate(client, kMessage)), 'the save in memory was reported as failed');
      await press(client, KEYS.F4);
      await waitFor(client, `${kRankingText}.includes("memory")`, 'the result in the ranking', 10000);
      await press(client, KEYS.Escape);
      assert(await evaluate(client, 'document.querySelectorAll(".vantir-notice").length') === 1, 'the notice came again');
    } finally {
      await client.Page.removeScriptToEvaluateOnNewDocument({identifier});
    }
  });
};
