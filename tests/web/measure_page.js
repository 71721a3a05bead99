// Figures of the game's page in headless Chromium beside the floor page
// (bench/web-floor: one 320 x 480 frame put per display frame and nothing else);
// bench/web-page runs it.
//
//   node measure_page.js [--rounds N] [--seconds S] [--shots DIR] FLOOR PAGE [PAGE...]
//
// For each page folder (several: builds side by side, say before and after a change):
// the bytes of a first visit, as sent and compressed; load to first frame; one
// frame's work; the processor idle and paused; a first visit on a slow line. Then
// rounds that alternate the floor and every page, a fresh browser each: the browser's share of the processor while
// playing (the game with --autoplay) and how many display frames repeated the frame
// before or carried two (one of them never seen). With --shots, screenshots of the
// last page idle, playing and at the name prompt go to DIR (made when missing).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, evaluate, waitFor, KEYS, press, observeFrames, framesObserved} = require('./browser');

const clockTicks = 100;  // USER_HZ
function descendants(pid) {
  const all = [pid];
  const children = {};
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      (children[ppid] = children[ppid] || []).push(Number(d));
    } catch (e) { /* gone */ }
  }
  for (let i = 0; i < all.length; ++i) all.push(...(children[all[i]] || []));
  return all;
}
function cpuSeconds(pid) {
  let ticks = 0;
  for (const p of descendants(pid)) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(f[11]) + Number(f[12]);  // utime, stime
    } catch (e) { /* gone */ }
  }
  return ticks / clockTicks;
}
async function share(pid, seconds) {
  const c0 = cpuSeconds(pid), t0 = Date.now();
  await sleep(seconds * 1000);
  return (cpuSeconds(pid) - c0) / ((Date.now() - t0) / 1000);
}
function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.round(p * (v.length - 1)))];
}
const median = (values) => percentile(values, 0.5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What a first visit fetches, by file: as sent, and gzip-compressed as a server that
// compresses would send it.
function bytesOf(files) {
  let raw = 0, packed = 0;
  const rows = [];
  for (const [name, body] of Object.entries(files)) {
    const gz = zlib.gzipSync(body, {level: 9}).length;
    raw += body.length;
    packed += gz;
    rows.push(`  ${name}: ${body.length} bytes, ${gz} compressed`);
  }
  return {raw, packed, rows};
}

async function screenshot(client, file) {
  const shot = await client.Page.captureScreenshot({format: 'png', clip: await evaluate(client,
    '(() => { const b = [...document.querySelectorAll(".vw-window")].find(w => w.offsetParent !== null).getBoundingClientRect(); ' +
    'return {x: Math.max(0, b.x - 8), y: Math.max(0, b.y - 8), width: b.width + 16, height: b.height + 16, scale: 1}; })()')});
  fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
}

const hostStats = 'window.vantirHost.stats';
const firstFrame = 'window.vantirHost && window.vantirHost.stats.firstFrame > 0';
// A game the autoplayer keeps going for about half a minute.
const playing = '?--seed=2&--autoplay';

// One page folder on its own: bytes, load, a frame's work, idle and paused.
async function describe(folder, shots) {
  const {server, port, served} = await serve(folder, 0, {keepFiles: true});
  const browser = await launch();
  const {client} = browser;
  try {
    await client.Page.navigate({url: `http://127.0.0.1:${port}/`});
    await waitFor(client, firstFrame, 'the first frame');
    const first = await evaluate(client, `${hostStats}.firstFrame`);
    await sleep(1000);
    const bytes = bytesOf(served.files);
    console.log(`${folder}: a first visit fetches ${bytes.raw} bytes, ${bytes.packed} compressed`);
    for (const row of bytes.rows) console.log(row);
    console.log(`  load to first frame: ${first.toFixed(0)} ms`);
    if (shots) await screenshot(client, `${shots}/idle.png`);
    const idle = await share(browser.pid, 5);
    await press(client, KEYS.F1);
    await sleep(1000);
    await evaluate(client, `${hostStats}.runs = [], true`);
    await sleep(5000);
    const runs = await evaluate(client, `${hostStats}.runs`);
    if (shots) await screenshot(client, `${shots}/playing.png`);
    await press(client, KEYS.F2);
    await sleep(1000);
    const paused = await share(browser.pid, 5);
    console.log(`  processor idle before a game ${(100 * idle).toFixed(1)} %, paused ${(100 * paused).toFixed(1)} %`);
    console.log(`  one frame's work: median ${median(runs).toFixed(2)} ms, p99 ${percentile(runs, 0.99).toFixed(2)} ms (${runs.length} frames)`);
    if (shots) {
      // A game left alone that enters the ranking (the profile is fresh): the name prompt.
      await client.Page.navigate({url: `http://127.0.0.1:${port}/?--seed=2`});
      await waitFor(client, firstFrame, 'the first frame');
      await press(client, KEYS.F1);
      await waitFor(client, '(() => { const i = document.querySelector("input.vw-control"); return i && i.offsetParent !== null; })()',
                    'the name prompt', 90000);
      await sleep(500);
      const shot = await client.Page.captureScreenshot({format: 'png'});
      fs.writeFileSync(`${shots}/name-prompt.png`, Buffer.from(shot.data, 'base64'));
    }
  } finally {
    await browser.close();
    server.close();
  }
}

// A first visit on a slow line (1.6 Mbit/s, 150 ms latency): the time from the
// address to the first frame, when the first game can be started, and the bytes sent
// (compressed where the folder has compressed twins: the server sends them as the
// README says).
async function slowLine(folder) {
  const {server, port, served} = await serve(folder);
  const browser = await launch();
  const {client} = browser;
  try {
    await client.Network.enable();
    await client.Network.emulateNetworkConditions({offline: false, latency: 150, downloadThroughput: 200000,
                                                   uploadThroughput: 200000});
    await client.Page.navigate({url: `http://127.0.0.1:${port}/`});
    await waitFor(client, firstFrame, 'the first frame', 60000);
    const first = await evaluate(client, `${hostStats}.firstFrame`);
    console.log(`  on a 1.6 Mbit/s line with 150 ms latency: first game startable after ${first.toFixed(0)} ms, ` +
                `${served.bytes} bytes sent`);
  } finally {
    await browser.close();
    server.close();
  }
}

// One round of one target: the processor while it plays, and its display frames.
async function playRound(target, seconds) {
  const {server, port} = await serve(target.folder);
  const browser = await launch();
  const {client} = browser;
  try {
    if (target.floor) {
      await client.Page.navigate({url: `http://127.0.0.1:${port}/`});
      await waitFor(client, 'window.vantirFloor && window.vantirFloor.stats.firstFrame > 0', 'the floor\'s first frame');
    } else {
      await client.Page.navigate({url: `http://127.0.0.1:${port}/${playing}`});
      await waitFor(client, `${firstFrame} && ${hostStats}.presents > 60`, 'the game to run');
    }
    await sleep(1000);
    await observeFrames(client);
    const cpu = await share(browser.pid, seconds);
    const frames = await framesObserved(client);
    return {cpu, frames};
  } finally {
    await browser.close();
    server.close();
  }
}

(async () => {
  const args = process.argv.slice(2);
  let rounds = 3, seconds = 10, shots = '';
  const folders = [];
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--rounds') rounds = Number(args[++i]);
    else if (args[i] === '--seconds') seconds = Number(args[++i]);
    else if (args[i] === '--shots') shots = args[++i];
    else folders.push(args[i]);
  }
  if (folders.length < 2 || !(rounds > 0) || !(seconds > 0)) {
    console.error('usage: node measure_page.js [--rounds N] [--seconds S] [--shots DIR] FLOOR PAGE [PAGE...]');
    process.exit(2);
  }
  const [floor, ...pages] = folders;
  if (shots) fs.mkdirSync(shots, {recursive: true});
  for (let i = 0; i < pages.length; ++i) {
    await describe(pages[i], i === pages.length - 1 ? shots : '');
    await slowLine(pages[i]);
  }

  const targets = [{name: 'floor', folder: floor, floor: true}, ...pages.map((p) => ({name: p, folder: p}))];
  const results = new Map(targets.map((t) => [t.name, []]));
  console.log(`playing, ${rounds} rounds of ${seconds} s alternating ${targets.map((t) => t.name).join(', ')}:`);
  for (let r = 1; r <= rounds; ++r)
    for (const t of targets) {
      const m = await playRound(t, seconds);
      results.get(t.name).push(m);
      const f = m.frames;
      console.log(`  round ${r} ${t.name}: processor ${(100 * m.cpu).toFixed(1)} %; ${f.frames} display frames, ` +
                  `${f.repeated} repeated, ${f.skipped} skipped, ${f.presents} presents`);
    }
  const floorCpu = median(results.get('floor').map((m) => m.cpu));
  for (const t of targets) {
    const cpu = median(results.get(t.name).map((m) => m.cpu));
    console.log(`${t.name}: median processor ${(100 * cpu).toFixed(1)} %, ${(cpu / floorCpu).toFixed(2)} x the floor`);
  }
})().catch((e) => { console.error(e); process.exit(1); });
