// The page's first minute on a phone's link (tests/web/link.mjs in front of the README's nginx):
//  - a download cut partway says so on the page's own picture, and its "Try again" finishes the start;
//  - a file missing on the server says so;
//  - a junk tmitter.wasm and a web page as tmitter.data in the service worker's cache: the next start
//    fetches them again, keeps them anew, and the save is where it was;
//  - with the game installed, a network that accepts and never answers still starts it, to the timeline;
//  - a browser without WebAssembly, and one that refuses the game its memory, are told so.
//
//   node loading.mjs [--game DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launchChromium, serve} from './browser.mjs';
import {fail, phonePage, started} from './game_page.mjs';
import {openLink} from './link.mjs';
import {startNginx} from './nginx.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const args = process.argv.slice(2);
const game = path.resolve(args[0] === '--game' ? args[1] : path.join(root, 'build-web'));
// The files the service worker keeps, and among them the game's data (its package or first pack).
const kept = /const files = \[([^\]]*)\]/.exec(fs.readFileSync(path.join(game, 'sw.js'), 'utf8'))[1]
  .split(',').map((n) => n.trim().replace(/^'|'$/g, ''));
const data = kept.find((n) => /\.(data|pack)$/.test(n));
const wasmSize = fs.statSync(path.join(game, 'tmitter.wasm')).size;

// The words on the page's picture, once there are some; none if the game started instead.
async function problem(page) {
  await page.waitForFunction(() => document.getElementById('cover-problem').textContent !== '' ||
                                   window.tmitterFirstFrame !== undefined);
  return page.evaluate(() => document.getElementById('cover-problem').textContent || '(none: the game started)');
}

// Ends on the script's "script exit N".
function exited(page) {
  return new Promise((resolve) => page.on('console', (m) => {
    const e = /^script exit (\d)$/.exec(m.text());
    if (e) resolve(Number(e[1]));
  }));
}

async function scripted(page, base, name, save) {
  const status = exited(page);
  const query = new URLSearchParams({script: '/tests/web/scripts/' + name, story: '/tests/fixtures/story/feed.plist',
                                     clock: '1767225600', seed: '7', save});
  await page.goto(base + '?' + query);
  if ((await status) !== 0) fail(name + ' did not pass');
}

async function cutHalfway(browser, server) {
  const link = await openLink(server.port);
  try {
    const page = await phonePage(browser);
    link.cutAfter(300 * 1024);  // the page's own files are in; the game's are on their way, however sent
    await page.goto(`http://127.0.0.1:${link.port}/game/index.html?save=cut`);
    const words = await problem(page);
    if (!/download stopped at/.test(words)) fail('a cut download said: ' + words);
    link.mend();
    const before = server.requests().length;
    await page.click('#cover-again');
    await started(page);
    const resumed = server.requests().slice(before).filter((r) => r.status === 206).map((r) => r.uri);
    console.log('loading: a cut download went on after "Try again"' + (resumed.length ? ' from where it stopped: ' + resumed.join(' ') : ''));
    await page.close();
  } finally {
    await link.close();
  }
}

async function missingFile(browser) {
  const gone = 'tmitter.wasm';
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-missing-'));
  for (const name of fs.readdirSync(game)) if (!name.startsWith(gone)) fs.symlinkSync(path.join(game, name), path.join(copy, name));
  const nothing = await serve({});  // every other path: not found
  const server = await startNginx(copy, nothing.port);
  try {
    const page = await phonePage(browser);
    await page.goto(`http://127.0.0.1:${server.port}/game/index.html?save=missing`);
    const words = await problem(page);
    if (!words.includes(gone) || !/missing on the server \(404\)/.test(words)) fail('a missing file said: ' + words);
    console.log('loading: a missing file is named');
    await page.close();
  } finally {
    await server.close();
    nothing.close();
    fs.rmSync(copy, {recursive: true, force: true});
  }
}

async function installed(browser, server) {
  const link = await openLink(server.port);
  try {
    const page = await phonePage(browser);
    const base = `http://127.0.0.1:${link.port}/game/index.html`;
    await page.goto(base + '?save=player');
    await started(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});

    // A junk WebAssembly and a web page for the data, in the worker's cache.
    await scripted(page, base, 'reload_first.tms', 'kept');
    await page.evaluate(async (name) => {
      const cache = await caches.open((await caches.keys())[0]);
      await cache.put('tmitter.wasm', new Response(new Uint8Array(1000)));
      await cache.put(name, new Response('<!doctype html><p>Sign in to the network', {headers: {'Content-Type': 'text/html'}}));
    }, data);
    await scripted(page, base, 'reload_second.tms', 'kept');
    const size = await page.evaluate(async () =>
      (await (await (await caches.open((await caches.keys())[0])).match('tmitter.wasm')).arrayBuffer()).byteLength);
    if (size !== wasmSize) fail('the damaged cached file was not kept anew: ' + size);
    console.log('loading: damaged cached files fetched again, the save intact');

    // The network accepts and never answers: the installed game starts, to the timeline. The script
    // comes as a restart's does, from the page's session, since nothing comes from the network.
    link.silent();
    const script = fs.readFileSync(path.join(root, 'tests/web/scripts/phone_feed.tms'), 'utf8').replace(/^shot .*$/m, '');
    await page.evaluateOnNewDocument((text) => {
      sessionStorage.setItem('tmitter-restart:silent', JSON.stringify({script: text, clock: 1767226300, seed: 7}));
    }, script);
    const status = exited(page);
    await page.goto(base + '?save=silent&live=1');
    if ((await status) !== 0) fail('the installed game did not reach the timeline on a network that never answers');
    console.log('loading: the installed game reached the timeline on a network that never answers');
  } finally {
    await link.close();
  }
}

// What the browser cannot do, taken away before the page's scripts run.
const unable = [
  {what: 'no WebAssembly', words: /it has no WebAssembly/, before: () => { delete window.WebAssembly; }},
  {what: 'memory refused', words: /refused the memory/, before: () => {  // the memory made by the page, or by the game
    const refused = () => new RangeError('WebAssembly.Memory(): could not allocate memory');
    WebAssembly.Memory = function () { throw refused(); };
    WebAssembly.instantiate = () => Promise.reject(refused());
  }},
];

async function browserUnable(browser, server) {
  for (const {what, words, before} of unable) {
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument(before);
    await page.goto(`http://127.0.0.1:${server.port}/game/index.html?save=unable`);
    const said = await problem(page);
    if (!words.test(said)) fail(`${what}: the page said ${said}`);
    await page.close();
  }
  console.log('loading: a browser without WebAssembly, or without the memory, is told so');
}

async function main() {
  const server = await serve({'/game/': game, '/': root});
  const browser = await launchChromium();
  try {
    await cutHalfway(browser, server);
    await missingFile(browser);
    await installed(browser, server);
    await browserUnable(browser, server);
    console.log('loading: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
