// Plays one scripted run of the browser build in headless Chromium and exits with the script's
// status (0, 1 or 2), as tests/run-script does for the desktop build.
//
//   node play.mjs SCRIPT [--story FILE] [--clock EPOCH] [--seed N] [--save NAME] [--shots DIR]
//                        [--reload-after SECONDS] [--then SCRIPT] [--game DIR] [--junk-save]
//                        [--ad-answer FILE] [--services TEXT] [--record-links] [--live]
//                        [--browser chromium|firefox|webkit]
//
// It serves the repository on loopback as a static host would, opens
// game/index.html?script=… in Debian's Chromium (CHROME, else chromium on the PATH), or with
// --browser firefox in Debian's Firefox ESR (FIREFOX, else firefox-esr on the PATH), or with
// --browser webkit in WebKitGTK (webkit.py: scripts, stories, saves and --then only), prints the
// page's console, writes every "shot NAME" the script takes into the shots folder, and ends on the
// page's "script exit N". --reload-after reloads the page once, that long after it started, to
// show that a reload comes back to the same game. --then loads the page anew on the same save once
// the script has ended well, with the next script, and ends on that one's status: the browser's
// own reload, with nothing but the save carried over. --junk-save puts a file that is no save where
// the page's save is, once the save folder is read from the browser's storage and before the game
// starts, as a save damaged on the disk would be found. --ad-answer makes the same server the
// ad-configuration service, answering with that file and printing "ad request: …" for each ask;
// the page gets a services.conf naming it (and --services TEXT's lines after). --record-links
// prints "open: URL FEATURES" and "clipboard: TEXT" for what the page opens and copies, and takes
// the share sheet away, so that sharing goes to the clipboard. --live plays the script in real time
// on the visible game, as the page's player would see it (what the network does takes real time).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawn} from 'node:child_process';
import {serve, launchBrowser} from './browser.mjs';

function options(argv) {
  const o = {script: null, story: null, clock: '1767225600', seed: '7', save: null, shots: null,
             reloadAfter: 0, then: null, game: null, timeout: 600, junkSave: false, adAnswer: null,
             services: '', recordLinks: false, live: false, browser: 'chromium'};
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => argv[++i];
    if (a === '--story') o.story = value();
    else if (a === '--clock') o.clock = value();
    else if (a === '--seed') o.seed = value();
    else if (a === '--save') o.save = value();
    else if (a === '--shots') o.shots = value();
    else if (a === '--reload-after') o.reloadAfter = Number(value());
    else if (a === '--then') o.then = value();
    else if (a === '--game') o.game = value();
    else if (a === '--timeout') o.timeout = Number(value());
    else if (a === '--junk-save') o.junkSave = true;
    else if (a === '--ad-answer') o.adAnswer = value();
    else if (a === '--services') o.services = value();
    else if (a === '--record-links') o.recordLinks = true;
    else if (a === '--live') o.live = true;
    else if (a === '--browser') o.browser = value();
    else if (!o.script) o.script = a;
    else throw new Error('unknown argument ' + a);
  }
  if (!o.script) throw new Error('usage: node play.mjs SCRIPT [--story FILE] …');
  return o;
}

// Runs in the page before its scripts: the page's Module, once set, writes the junk file first
// thing when the runtime is ready (the save folder is read from the browser's storage by then).
function junkSave(file) {
  let module;
  Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set(m) {
    if (m && !m.tmJunkSave) {
      const start = m.onRuntimeInitialized;
      m.tmJunkSave = true;
      m.onRuntimeInitialized = function () {
        FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
        FS.writeFile(file, '<plist><dict/></plist> is not a save\n');
        return start.apply(this, arguments);
      };
    }
    module = m;
  }});
}

// Runs in the page before its scripts: what it opens and copies is printed, not done.
function recordLinks() {
  window.open = (url, target, features) => { console.log(`open: ${url} ${features}`); return null; };
  Object.defineProperty(navigator, 'share', {value: undefined});
  Object.defineProperty(navigator, 'clipboard', {value: {writeText: async (t) => console.log('clipboard: ' + t)}});
}

// The ad-configuration service at /ads on the page's own server.
function adService(file) {
  return {'/ads/morvix/Applications/getInfo': (req, res, headers) => {
    const query = new URL(req.url, 'http://x').searchParams;
    console.error(`ad request: platform_id=${query.get('platform_id')} authorization=${req.headers.authorization || ''}`);
    res.writeHead(200, {...headers, 'Content-Type': 'application/json'});
    res.end(fs.readFileSync(file));
  }};
}

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');

async function main() {
  const o = options(process.argv.slice(2));
  const game = path.resolve(o.game || path.join(root, 'build-web'));
  const server = await serve({'/game/': game, '/': root}, o.adAnswer ? adService(o.adAnswer) : {});
  const base = `http://127.0.0.1:${server.port}/game/index.html`;
  const rel = (file) => '/' + path.relative(root, path.resolve(file)).split(path.sep).join('/');
  const query = new URLSearchParams({script: rel(o.script), clock: o.clock, seed: o.seed,
                                     save: o.save || 'run-' + process.pid + '-' + Date.now()});
  if (o.story) query.set('story', rel(o.story));
  if (o.live) query.set('live', '1');
  const services = o.adAnswer ? `ad_config_url = http://127.0.0.1:${server.port}/ads\n${o.services}\n` : o.services;
  if (services) {
    const file = path.join(fs.mkdtempSync(path.join(root, 'build-web', 'services-')), 'services.conf');
    fs.writeFileSync(file, services.replaceAll('\\n', '\n'));
    query.set('services', rel(file));
  }
  if (o.browser === 'webkit') {
    try {
      return await playInWebkit(o, base, query);
    } finally {
      server.close();
    }
  }
  const browser = await launchBrowser(o.browser);
  let status = 2;
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 640, height: 1136});
    page.setDefaultTimeout(300000);  // loading the game on a busy machine is not judged here
    if (o.recordLinks) await page.evaluateOnNewDocument(recordLinks);
    if (o.junkSave) await page.evaluateOnNewDocument(junkSave, '/save/' + query.get('save') + '/save.db');
    if (o.shots) fs.mkdirSync(o.shots, {recursive: true});
    await page.exposeFunction('tmitterShot', (name, data) => {
      const file = path.resolve(o.shots || '.', name);
      fs.mkdirSync(path.dirname(file), {recursive: true});
      fs.writeFileSync(file, Buffer.from(data, 'base64'));
    });
    let settle = () => {};
    page.on('console', (m) => {
      const text = m.text();
      const exit = /^script exit (\d)$/.exec(text);
      if (exit) settle(Number(exit[1]));
      else process.stderr.write(text + '\n');
    });
    page.on('pageerror', (e) => { process.stderr.write('page error: ' + e.message + '\n'); settle(2); });
    const play = async (url) => {
      const ended = new Promise((resolve) => { settle = resolve; });
      const timeout = new Promise((resolve) => setTimeout(() => {
        process.stderr.write(`no "script exit" within ${o.timeout} s\n`);
        resolve(2);
      }, o.timeout * 1000));
      await page.goto(url);
      if (o.reloadAfter > 0) {
        await new Promise((r) => setTimeout(r, o.reloadAfter * 1000));
        await page.reload();
      }
      return Promise.race([ended, timeout]);
    };
    status = await play(base + '?' + query.toString());
    if (status === 0 && o.then) {
      query.set('script', rel(o.then));
      status = await play(base + '?' + query.toString());
    }
  } finally {
    await browser.close();
    server.close();
  }
  return status;
}

// WebKitGTK has no driver puppeteer speaks: webkit.py plays each page under xvfb-run, its console
// on standard error and the page's title for the status, on a storage of its own that the second
// page of --then shares.
async function playInWebkit(o, base, query) {
  if (o.shots || o.reloadAfter || o.junkSave || o.recordLinks) throw new Error('webkit: only scripts, stories, saves and --then');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-webkit-'));
  const play = (url) => new Promise((resolve) => {
    const child = spawn('xvfb-run', ['-a', '/usr/bin/python3', path.join(here, 'webkit.py'), url, data, String(o.timeout)],
                        {stdio: ['ignore', process.stderr, process.stderr]});
    child.on('error', (e) => { process.stderr.write(`webkit: ${e.message}\n`); resolve(2); });
    child.on('exit', (code) => resolve(code ?? 2));
  });
  try {
    let status = await play(base + '?' + query.toString());
    if (status === 0 && o.then) {
      query.set('script', '/' + path.relative(root, path.resolve(o.then)).split(path.sep).join('/'));
      status = await play(base + '?' + query.toString());
    }
    return status;
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

main().then((s) => process.exit(s), (e) => { console.error(e.message); process.exit(2); });
