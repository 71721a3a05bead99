// The ranking in the browser's storage: two tabs that both enter a result keep both,
// a save the browser refuses is reported, and a browser with no storage plays with
// the ranking in memory and says so once.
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

  test('a save the browser refuses is reported as the desktop reports it', async (client) => {
    await storeLowRanking(client, base());
    await startPlacingGame(client, open, kSeed);
    await evaluate(client, 'IDBDatabase.prototype.transaction = function() { ' +
                           'throw new DOMException("the storage is full", "QuotaExceededError"); }, true');
    await answerPrompt(client, 'lost');
    const text = await waitFor(client, kMessage, 'the failed save\'s message', 30000);
    assert(/Vantir\.rnk に書き込めませんでした/.test(text) && /保存されていません/.test(text), `message: ${text}`);
    await press(client, KEYS.Enter);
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
