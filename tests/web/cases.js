// A page test's cases: test(name, body) adds one, run() plays them in order against
// one browser (one profile: what a case stores is there for the next) and one served
// page folder, printing a line per case and "N passed, N failed" (PAGE_TEST_ONLY=text
// runs only the cases whose name holds it). A case's body gets the page: {client,
// browser, base}.
'use strict';
const {serve, launch, evaluate, waitFor} = require('./browser');

const cases = [];
function test(name, body) { cases.push({name, body}); }
function assert(ok, message) { if (!ok) throw new Error(message); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Opens the page (with query, e.g. '?--seed=2') and waits for its first frame.
async function open(page, query = '') {
  await page.client.Page.navigate({url: page.base + '/' + query});
  await waitFor(page.client, 'window.vantirHost && window.vantirHost.stats.firstFrame > 0', 'the first frame');
}

// The centre of the first element matching selector (or of the element the
// expression gives), in the page's CSS pixels.
async function centre(client, selector) {
  return evaluate(client, `(() => { const e = document.querySelector(${JSON.stringify(selector)}); ` +
                          'if (!e) return null; const b = e.getBoundingClientRect(); ' +
                          'return {x: b.x + b.width / 2, y: b.y + b.height / 2}; })()');
}

// hooks (all optional): serveOptions for serve(); before(page), which may add to the
// page what the cases need, once the page's address is known; after(page).
async function run(pageFolder, hooks = {}) {
  const {server, port} = await serve(pageFolder, 0, hooks.serveOptions);
  let passed = 0, failed = 0;
  const only = process.env.PAGE_TEST_ONLY;
  const browser = await launch();
  const page = {client: browser.client, browser, base: `http://127.0.0.1:${port}`};
  try {
    if (hooks.before) await hooks.before(page);
    for (const c of cases) {
      if (only && !c.name.includes(only)) continue;
      try {
        await c.body(page);
        console.log(`ok - ${c.name}`);
        ++passed;
      } catch (e) {
        console.log(`not ok - ${c.name}\n  ${e.message}`);
        ++failed;
      }
    }
  } finally {
    await browser.close();
    if (hooks.after) await hooks.after(page);
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}

function main(usage, hooks) {
  const pageFolder = process.argv[2];
  if (!pageFolder) {
    console.error(usage);
    process.exit(2);
  }
  run(pageFolder, hooks).then((ok) => process.exit(ok ? 0 : 1), (e) => { console.error(e); process.exit(1); });
}

module.exports = {test, assert, sleep, open, centre, main};
