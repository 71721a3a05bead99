// Figures of the game's page in headless Chromium (bench/web-page runs it): load to
// first frame, one frame's work inside the page, the browser's share of the processor
// while playing and while paused, and the bytes a first visit downloads.
//
//   node measure_page.js BUILD/WEB [SCREENSHOT_FOLDER]
//
// With a folder, it also keeps screenshots of the page idle, playing and at the name
// prompt there (idle.png, playing.png, name-prompt.png).
'use strict';
const fs = require('fs');
const {serve, launch, evaluate, waitFor, KEYS, press} = require('./browser');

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
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return (cpuSeconds(pid) - c0) / ((Date.now() - t0) / 1000);
}
function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.round(p * (v.length - 1)))];
}

async function screenshot(client, file) {
  const shot = await client.Page.captureScreenshot({format: 'png', clip: await evaluate(client,
    '(() => { const b = document.querySelector(".vw-window").getBoundingClientRect(); ' +
    'return {x: Math.max(0, b.x - 8), y: Math.max(0, b.y - 8), width: b.width + 16, height: b.height + 16, scale: 1}; })()')});
  fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
}

(async () => {
  const folder = process.argv[2];
  const shots = process.argv[3];
  const {server, port, served} = await serve(folder);
  const browser = await launch();
  const {client} = browser;
  try {
    const t0 = Date.now();
    await client.Page.navigate({url: `http://127.0.0.1:${port}/`});
    await waitFor(client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the first frame');
    const firstFrame = await evaluate(client, 'window.vantirHost.stats.firstFrame');
    const navigationStart = await evaluate(client, 'performance.timeOrigin') ;
    console.log(`load to first frame: ${firstFrame.toFixed(0)} ms after navigation (wall ${Date.now() - t0} ms)`);
    console.log(`first visit downloads: ${served.bytes} bytes`);
    for (const f of fs.readdirSync(folder)) console.log(`  ${f}: ${fs.statSync(`${folder}/${f}`).size} bytes`);
    await new Promise((r) => setTimeout(r, 2000));
    if (shots) await screenshot(client, `${shots}/idle.png`);
    console.log(`processor, idle before a game: ${(100 * await share(browser.pid, 10)).toFixed(1)} %`);
    await press(client, KEYS.F1);
    await new Promise((r) => setTimeout(r, 1000));
    await evaluate(client, 'window.vantirHost.stats.runs = [], window.vantirHost.stats.presents = 0, true');
    const playing = await share(browser.pid, 10);
    const presents = await evaluate(client, 'window.vantirHost.stats.presents');
    const runs = await evaluate(client, 'window.vantirHost.stats.runs');
    console.log(`processor, playing: ${(100 * playing).toFixed(1)} %; ${(presents / 10).toFixed(1)} frames presented a second`);
    console.log(`one frame's work: median ${percentile(runs, 0.5).toFixed(2)} ms, p99 ${percentile(runs, 0.99).toFixed(2)} ms (${runs.length} frames)`);
    if (shots) await screenshot(client, `${shots}/playing.png`);
    await press(client, KEYS.F2);
    await new Promise((r) => setTimeout(r, 1000));
    console.log(`processor, paused: ${(100 * await share(browser.pid, 10)).toFixed(1)} %`);
    if (shots) {
      // A game that enters the ranking (the profile is fresh): the name prompt.
      await client.Page.navigate({url: `http://127.0.0.1:${port}/?--seed=2&--autoplay`});
      await waitFor(client, '(() => { const i = document.querySelector("input.vw-control"); return i && i.offsetParent !== null; })()',
                    'the name prompt', 90000);
      await new Promise((r) => setTimeout(r, 500));
      const shot = await client.Page.captureScreenshot({format: 'png'});
      fs.writeFileSync(`${shots}/name-prompt.png`, Buffer.from(shot.data, 'base64'));
    }
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
