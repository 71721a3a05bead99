// Headless Chromium (Debian's) driven over its DevTools protocol, and a small static
// server for the page. Nothing here downloads a browser.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const CDP = require('chrome-remote-interface');

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml', '.css': 'text/css',
               '.ico': 'image/x-icon'};

// Serves folder on 127.0.0.1 (port 0: any free one) as the README says a server should:
// a file's precompressed twin (FILE.br, else FILE.gz) goes to a browser that accepts
// its encoding. Resolves to {server, port, served}: served.bytes counts what was sent,
// served.files holds each file (by its path, uncompressed) when options.keepFiles is
// true, served.sent the bytes sent for it. options.missing: names answered with 404 as
// if absent; options.headers: sent with every file; options.plain: no twins sent;
// options.api: a function giving the port of a service on 127.0.0.1 that requests
// under /api/ are passed to, as a server that serves the page and the ranking
// service together does.
function serve(folder, port = 0, options = {}) {
  folder = path.resolve(folder);
  const served = {bytes: 0, files: {}, sent: {}};
  const server = http.createServer((req, res) => {
    if (options.api && req.url.startsWith('/api/')) {
      const forward = http.request({host: '127.0.0.1', port: options.api(), path: req.url, method: req.method,
                                    headers: req.headers}, (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      forward.on('error', () => { res.writeHead(502); res.end('the service cannot be reached'); });
      req.pipe(forward);
      return;
    }
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    const hidden = (options.missing || []).includes(path.basename(file));
    if (hidden || !file.startsWith(path.resolve(folder)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    const accepted = options.plain ? [] : (req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    const encoding = [['br', '.br'], ['gzip', '.gz']].find(([e, ext]) => accepted.includes(e) && fs.existsSync(file + ext));
    const body = fs.readFileSync(encoding ? file + encoding[1] : file);
    served.bytes += body.length;
    served.sent[name] = body.length;
    if (options.keepFiles) served.files[name] = encoding ? fs.readFileSync(file) : body;
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Content-Length': body.length, 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding',
                        ...(encoding ? {'Content-Encoding': encoding[0]} : {}), ...(options.headers || {})});
    res.end(body);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({server, port: server.address().port, served}));
  });
}

// With VANTIR_TRACE_WAITS=FILE, every call stack at which a page built with function
// names (tools/web-asyncify-list) waits is added to FILE, stacks separated by a line
// holding a form feed.
async function traceWaits(client, file) {
  await client.Runtime.addBinding({name: 'vantirWaitSeen'});
  await client.Page.addScriptToEvaluateOnNewDocument({source: 'Error.stackTraceLimit = Infinity;'});
  client.Runtime.on('bindingCalled', (e) => {
    if (e.name === 'vantirWaitSeen') fs.appendFileSync(file, e.payload + '\n\f\n');
  });
}

// Starts Chromium with a fresh profile; resolves to {client, close, pid}.
async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantir-chromium-'));
  const args = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-extensions', '--mute-audio', '--autoplay-policy=no-user-gesture-required',
                '--window-size=900,800', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
                ...extraArgs, 'about:blank'];
  const chromium = spawn(process.env.CHROMIUM || 'chromium', args, {stdio: ['ignore', 'ignore', 'pipe']});
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Chromium did not start:\n' + text)), 30000);
    chromium.stderr.on('data', (chunk) => {
      text += chunk;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(text);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    chromium.on('exit', (code) => reject(new Error(`Chromium ended (${code}):\n${text}`)));
  });
  const targets = await CDP.List({port});
  const page = targets.find((t) => t.type === 'page');
  const client = await CDP({port, target: page.id});
  await Promise.all([client.Page.enable(), client.Runtime.enable()]);
  if (process.env.VANTIR_TRACE_WAITS) await traceWaits(client, process.env.VANTIR_TRACE_WAITS);
  const close = async () => {
    try { await client.close(); } catch (e) { /* already gone */ }
    const exited = new Promise((r) => (chromium.exitCode !== null ? r() : chromium.on('exit', r)));
    chromium.kill('SIGKILL');
    await exited;
    // Its helpers may still be writing for a moment.
    for (let i = 0; i < 20; ++i) {
      try { fs.rmSync(profile, {recursive: true, force: true}); break; } catch (e) { await new Promise((r) => setTimeout(r, 100)); }
    }
  };
  return {client, close, pid: chromium.pid, port};
}

// The page's value of expression (awaited when it is a promise).
async function evaluate(client, expression) {
  const r = await client.Runtime.evaluate({expression, awaitPromise: true, returnByValue: true});
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
  return r.result.value;
}

async function waitFor(client, expression, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await evaluate(client, expression);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Key presses as a keyboard gives them: position code, key name, the virtual key the
// browser reports, and the text typed.
const KEYS = {
  F1: {code: 'F1', key: 'F1', windowsVirtualKeyCode: 0x70},
  F2: {code: 'F2', key: 'F2', windowsVirtualKeyCode: 0x71},
  F4: {code: 'F4', key: 'F4', windowsVirtualKeyCode: 0x73},
  F5: {code: 'F5', key: 'F5', windowsVirtualKeyCode: 0x74},
  F11: {code: 'F11', key: 'F11', windowsVirtualKeyCode: 0x7A},
  F12: {code: 'F12', key: 'F12', windowsVirtualKeyCode: 0x7B},
  Backspace: {code: 'Backspace', key: 'Backspace', windowsVirtualKeyCode: 0x08},
  Escape: {code: 'Escape', key: 'Escape', windowsVirtualKeyCode: 0x1B},
  Enter: {code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 0x0D, text: '\r'},
  ArrowLeft: {code: 'ArrowLeft', key: 'ArrowLeft', windowsVirtualKeyCode: 0x25},
};
function letter(ch) {
  return {code: 'Key' + ch.toUpperCase(), key: ch, windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0), text: ch};
}
async function keyDown(client, k) {
  await client.Input.dispatchKeyEvent({type: k.text ? 'keyDown' : 'rawKeyDown', ...k});
}
async function keyUp(client, k) {
  const {text, ...rest} = k;
  await client.Input.dispatchKeyEvent({type: 'keyUp', ...rest});
}
async function press(client, k) {
  await keyDown(client, k);
  await keyUp(client, k);
}

// Display frames from now on: each animation frame of the page notes how many frames
// the page presented since the one before. A frame that presents nothing shows the
// last one again; one that presents two shows only the second. A frame presented is
// what one task puts on canvases (a game's frame may put several changed parts).
async function observeFrames(client) {
  await evaluate(client, `(() => {
    const o = window.vantirFrames = {counts: [], frames: 0, last: 0};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    let inTask = false;
    CanvasRenderingContext2D.prototype.putImageData = function() {
      if (!inTask) {
        inTask = true;
        ++o.frames;
        queueMicrotask(() => { inTask = false; });
      }
      return put.apply(this, arguments);
    };
    (function tick() {
      o.counts.push(o.frames - o.last);
      o.last = o.frames;
      if (!o.stopped) requestAnimationFrame(tick);
    })();
    return true; })()`);
}
// What observeFrames saw (and it stops): display frames, those that repeated the
// frame before, frames never shown, and frames presented.
async function framesObserved(client) {
  const counts = await evaluate(client, 'window.vantirFrames.stopped = true, window.vantirFrames.counts.slice(1)');
  return {frames: counts.length, repeated: counts.filter((c) => c === 0).length,
          skipped: counts.reduce((n, c) => n + Math.max(0, c - 1), 0), presents: counts.reduce((n, c) => n + c, 0)};
}

module.exports = {serve, launch, evaluate, waitFor, KEYS, letter, keyDown, keyUp, press, observeFrames, framesObserved};
