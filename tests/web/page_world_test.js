// The page and the world ranking service: a real vantir-ranking on a free port (its
// database a SQLite file in a temporary folder), the page served beside it as a server
// that offers both does (/api/ passed to the service), played in headless Chromium.
//   node page_world_test.js BUILD/WEB VANTIR_RANKING VANTIR
// (VANTIR records the game the service is given, headless.) Prints one line per case
// and "N passed, N failed".
'use strict';
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {serve, evaluate, waitFor, press, letter, KEYS} = require('./browser');
const {storeLowRanking} = require('./page_fixtures');
const cases = require('./cases');
const {assert, sleep, centre, test} = cases;

const kUsage = 'usage: node page_world_test.js BUILD/WEB VANTIR_RANKING VANTIR';
const [pageFolder, rankingProgram, gameProgram] = process.argv.slice(2);
if (!pageFolder || !rankingProgram || !gameProgram) {
  console.error(kUsage);
  process.exit(2);
}
// A game (seed 2, F1 and no keys after it) that ends in about 1700 frames with a score
// that places in a ranking of low scores.
const kSeed = 2;

// vantir-ranking with one verification worker; port 0 takes a free one, and the same
// port again brings the service back after stop().
class Service {
  constructor(folder, gamePage) { this.folder = folder; this.gamePage = gamePage; this.port = 0; }
  async start() {
    const env = {...process.env, TMPDIR: this.folder,
                 LSAN_OPTIONS: `suppressions=${path.join(__dirname, '..', 'lsan.supp')}`};
    // The service refuses to run as root: under root it becomes nobody, who owns its folder.
    const asRoot = process.getuid() === 0 ? ['--user', 'nobody'] : [];
    if (asRoot.length) execFileSync('chown', ['-R', 'nobody', this.folder]);
    this.process = spawn(rankingProgram, ['--db', path.join(this.folder, 'ranking.sqlite'), '--port', String(this.port),
                                          '--workers', '1', '--per-minute', '1000', '--game-page', this.gamePage,
                                          '--cpu-seconds', '120', '--wall-seconds', '240', ...asRoot],
                         {env, stdio: ['ignore', 'ignore', 'pipe']});
    let log = '';
    this.port = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('vantir-ranking did not start:\n' + log)), 30000);
      this.process.stderr.on('data', (chunk) => {
        log += chunk;
        const m = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
        if (m) { clearTimeout(timer); resolve(Number(m[1])); }
      });
      this.process.on('exit', (code) => { clearTimeout(timer); reject(new Error(`vantir-ranking ended (${code}):\n${log}`)); });
    });
    this.process.removeAllListeners('exit');
  }
  async stop() {
    if (!this.process || this.process.exitCode !== null) return;
    const exited = new Promise((r) => this.process.on('exit', r));
    this.process.kill('SIGTERM');
    await exited;
  }
  get address() { return `http://127.0.0.1:${this.port}`; }
  // The answer's status and body (JSON when it is JSON).
  request(method, what, body) {
    return new Promise((resolve, reject) => {
      const req = http.request(`${this.address}${what}`, {method, headers: {'Content-Type': 'application/json'}}, (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => { text += c; });
        res.on('end', () => {
          let json = null;
          try { json = JSON.parse(text); } catch (e) { /* a page */ }
          resolve({status: res.statusCode, text, json});
        });
      });
      req.on('error', reject);
      req.end(body);
    });
  }
  // The accepted entries, best first.
  async ranking() { return (await this.request('GET', '/api/v1/ranking?offset=0&count=100')).json.entries; }
}

// The verdict on result id, once there is one.
async function verdict(service, id) {
  for (const end = Date.now() + 240000; Date.now() < end; await sleep(250)) {
    const answer = (await service.request('GET', `/api/v1/results/${id}`)).json;
    if (answer.state !== 'pending') return answer;
  }
  throw new Error(`result ${id} still pending`);
}

// The text of the page's word (#vantir-status), once there is one other than loading.
const kStatus = '((document.getElementById("vantir-status") || {}).textContent || "")';
// The main window's caption.
const kCaption = '[...document.querySelectorAll(".vw-window")].find(w => w.querySelector(".vw-menubar").style.display !== "none").querySelector(".vw-title").textContent';

test('a ranking page\'s link plays the recording from the service on the page, to the score the service accepted', async ({client, service, recording, base}) => {
  const sent = await service.request('POST', '/api/v1/results',
                                     JSON.stringify({name: 'リプレイ', version: 'test', recording: recording.toString('base64')}));
  assert(sent.status === 202, `the service answered ${sent.status}: ${sent.text}`);
  const accepted = await verdict(service, sent.json.id);
  assert(accepted.state === 'accepted', `the recording was not accepted: ${JSON.stringify(accepted)}`);
  // The link as the service's ranking page gives it.
  const html = (await service.request('GET', '/')).text;
  const m = /<a href="([^"]+)">/.exec(html);
  assert(m, `no replay link on the ranking page:\n${html}`);
  const link = m[1].replace(/&amp;/g, '&');
  assert(link.startsWith(`${base}/?--replay=`), `the link ${link}`);
  const results = [];
  const onConsole = (e) => { if (e.type === 'log') results.push(e.args.map((a) => a.value).join(' ')); };
  client.on('Runtime.consoleAPICalled', onConsole);
  try {
    await client.Page.navigate({url: link});
    await waitFor(client, 'window.vantirHost && window.vantirHost.stats.presents > 30', 'the replay\'s frames', 30000);
    assert(/\[リプレイ\]$/.test(await evaluate(client, kCaption)), `caption ${await evaluate(client, kCaption)}`);
    const ended = await waitFor(client, `/\\[リプレイ終了\\]$/.test(${kCaption})`, 'the replay\'s end', 120000);
    assert(ended, 'the replay did not end');
    // The console's messages come as events of their own, which may follow the caption.
    for (const end = Date.now() + 10000; Date.now() < end && !results.some((r) => r.startsWith('{"seed"'));) {
      await sleep(100);
    }
    const line = results.find((r) => r.startsWith('{"seed"'));
    assert(line, `no result on the console: ${results.join('\n')}`);
    const result = JSON.parse(line);
    assert(result.seed === kSeed && result.score === accepted.score && result.score > 0,
           `replayed ${line}, the service accepted score ${accepted.score}`);
  } finally {
    client.removeListener('Runtime.consoleAPICalled', onConsole);
  }
  // The same recording by an address relative to the page, served beside it.
  await client.Page.navigate({url: `${base}/?--replay=/api/v1/recordings/${sent.json.id}`});
  const before = await waitFor(client, 'window.vantirHost && window.vantirHost.stats.presents > 5 && window.vantirHost.stats.presents', 'the replay by a relative address', 30000);
  await waitFor(client, `window.vantirHost.stats.presents > ${before} + 30`, 'the relative replay to play on', 10000);
});

test('an address that gives no recording is told on the page, naming it, and the program does not start', async ({client, service, base}) => {
  const closed = await new Promise((resolve) => {
    const s = http.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
  const addresses = [
    [`${service.address}/api/v1/recordings/999999`, /読み込めませんでした.*404/],
    [`http://127.0.0.1:${closed}/api/v1/recordings/1`, /接続できませんでした/],
    [`${service.address}/api/v1/ranking`, /リプレイではありません/],
    ['/api/v1/recordings/999999', /読み込めませんでした.*404/],
  ];
  for (const [address, expected] of addresses) {
    await client.Page.navigate({url: `${base}/?--replay=${encodeURIComponent(address)}`});
    const text = await waitFor(client, `!/読み込み中/.test(${kStatus}) && ${kStatus}`, `a word on ${address}`, 30000);
    assert(text.includes(`"${address}"`) && expected.test(text), `${address}: ${text}`);
    await sleep(300);
    assert(await evaluate(client, '!window.vantirHost'), `${address}: the program started`);
    const again = await evaluate(client, 'document.querySelector("#vantir-status a").href');
    assert(again === `${base}/`, `${address}: the way on leads to ${again}`);
  }
});

// 設定's menu rows: caption and whether checked.
async function settingsMenu(client) {
  await evaluate(client, 'document.querySelectorAll(".vw-menu-title")[1].dispatchEvent(new MouseEvent("mousedown", {bubbles: true})), true');
  await waitFor(client, 'document.querySelector(".vw-dropdown") !== null', 'the settings menu', 5000);
  return evaluate(client, '[...document.querySelectorAll(".vw-dropdown .vw-item")].filter(r => r.offsetParent !== null)' +
                          '.map(r => ({caption: r.querySelector(".vw-caption").textContent, checked: r.querySelector(".vw-check").textContent.trim() !== ""}))');
}
// Closes the open menu, if one is.
async function closeMenu(client) {
  if (await evaluate(client, '!!document.querySelector(".vw-dropdown")')) await press(client, KEYS.Escape);
  await waitFor(client, '!document.querySelector(".vw-dropdown")', 'the menu to close', 5000);
}
const kWorldItem = '世界ランキングに参加';
const kPrompt = '(() => { const i = document.querySelector("input.vw-control"); return !!i && i.offsetParent !== null; })()';

// The world ranking's row of 設定, once the page found the service (the page's
// server answers whether it offers one as the page starts).
async function worldItem(client) {
  for (const end = Date.now() + 10000; Date.now() < end; await sleep(200)) {
    const item = (await settingsMenu(client)).find((r) => r.caption === kWorldItem);
    await closeMenu(client);
    if (item) return item;
  }
  throw new Error('設定 offers no world ranking');
}

// Plays seed's game to its end and enters name.
async function playToAResult(client, name) {
  // The field takes the keys again after a menu (a click on it, as a player would).
  const field = await centre(client, '.vw-window canvas.vw-control');
  for (const type of ['mousePressed', 'mouseReleased'])
    await client.Input.dispatchMouseEvent({type, button: 'left', clickCount: 1, ...field});
  await press(client, KEYS.F1);
  const started = await evaluate(client, 'window.vantirHost.stats.presents');
  await waitFor(client, `window.vantirHost.stats.presents > ${started} + 30`, 'the game to start', 10000);
  await waitFor(client, kPrompt, 'the name prompt', 120000);
  await waitFor(client, 'document.activeElement === document.querySelector("input.vw-control")', 'the prompt to take the keys', 5000);
  for (let i = 0; i < 8; ++i) await press(client, KEYS.Backspace);
  for (const ch of name) await press(client, letter(ch));
  await press(client, KEYS.Enter);
  await waitFor(client, `!${kPrompt}`, 'the prompt to close', 5000);
}

test('the page sends a placing result once the player agrees, keeps it while the service is down, and lists the world\'s best', async ({client, service, base}) => {
  // Without a service the item is not offered.
  const {server: bare, port: barePort} = await serve(pageFolder);
  try {
    await client.Page.navigate({url: `http://127.0.0.1:${barePort}/`});
    await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the page without a service');
    await sleep(500);
    const rows = await settingsMenu(client);
    await closeMenu(client);
    assert(!rows.some((r) => r.caption === kWorldItem), `offered without a service: ${JSON.stringify(rows)}`);
  } finally {
    bare.close();
  }
  // The server of the page offers the service: the item is there, off until chosen.
  // (Another seed than the first case's: the same recording again would be the same entry.)
  await storeLowRanking(client, base);
  await client.Page.navigate({url: `${base}/?--seed=${kSeed + 1}`});
  await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the page');
  const item = await worldItem(client);
  assert(!item.checked, 'the item is checked before the player chose it');
  // Agreed once: the next placing result goes to the service with its recording.
  const before = (await service.ranking()).length;
  await settingsMenu(client);
  await evaluate(client, `[...document.querySelectorAll(".vw-dropdown .vw-item")].find(r => r.querySelector(".vw-caption").textContent === ${JSON.stringify(kWorldItem)}).click(), true`);
  await closeMenu(client);
  assert((await settingsMenu(client)).find((r) => r.caption === kWorldItem).checked, 'the item is not checked once chosen');
  await closeMenu(client);
  await playToAResult(client, 'webone');
  let entries = [];
  for (const end = Date.now() + 240000; !entries.some((e) => e.name === 'webone') && Date.now() < end; await sleep(500))
    entries = await service.ranking();
  const first = entries.find((e) => e.name === 'webone');
  assert(first && entries.length === before + 1, `the service's ranking ${JSON.stringify(entries)}`);
  // The ranking window lists the world's best below the local ones.
  await press(client, KEYS.F4);
  const shown = await waitFor(client, '(() => { const t = [...document.querySelectorAll("textarea")].filter(e => e.offsetParent !== null).map(e => e.value).join("\\n"); ' +
                              'return /世界ランキング/.test(t) && t.split("世界ランキング")[1].includes("webone") && t; })()', 'the world\'s best in the ranking window', 15000);
  assert(new RegExp(`${first.score}`).test(shown.split('世界ランキング')[1]), `the world part: ${shown}`);
  await press(client, KEYS.Escape);

  // The service down once the page found it: the next result waits in the page's
  // store, and goes at the next visit.
  await client.Page.navigate({url: `${base}/?--seed=${kSeed + 2}`});
  await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the page');
  assert((await worldItem(client)).checked, 'the choice was not kept for the next visit');
  await service.stop();
  await playToAResult(client, 'webtwo');
  await waitFor(client, '(localStorage.getItem("vantir-world-send") || "").includes("webtwo")', 'the result kept in the page\'s store', 10000);
  await service.start();
  await client.Page.navigate({url: `${base}/`});
  await waitFor(client, '!localStorage.getItem("vantir-world-send")', 'the kept result to be sent', 30000);
  entries = [];
  for (const end = Date.now() + 240000; !entries.some((e) => e.name === 'webtwo') && Date.now() < end; await sleep(500))
    entries = await service.ranking();
  assert(entries.some((e) => e.name === 'webtwo'), `the kept result never reached the ranking: ${JSON.stringify(entries)}`);
});

let service, folder;
cases.main(kUsage, {
  serveOptions: {api: () => service.port},
  before: async (page) => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vantir-page-world-'));
    const recordingFile = path.join(folder, 'game.vrp');
    execFileSync(gameProgram, ['--headless', '--seed', String(kSeed), '--record', recordingFile],
                 {env: {...process.env, LSAN_OPTIONS: `suppressions=${path.join(__dirname, '..', 'lsan.supp')}`}, stdio: 'ignore'});
    service = new Service(folder, `${page.base}/`);
    await service.start();
    Object.assign(page, {service, recording: fs.readFileSync(recordingFile)});
  },
  after: async () => {
    if (service) await service.stop();
    if (folder) fs.rmSync(folder, {recursive: true, force: true});
  },
});
