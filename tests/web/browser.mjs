// What every browser test shares: the game served on loopback by Debian's nginx with the README's
// site file (tests/web/nginx.mjs), the tests' own files by a small server behind it, sending what
// any static host sends (no cross-origin isolation: the page runs on one thread), and the browsers.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import puppeteer from 'puppeteer-core';
import {nginxPath, startNginx} from './nginx.mjs';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
               '.png': 'image/png', '.json': 'application/json', '.webmanifest': 'application/manifest+json'};

// Serves each URL prefix from its folder (the longest prefix first), on 127.0.0.1 at a free port;
// a path in answers is answered by its function instead: answer(request, response, headers), and
// every answer carries the headers in `more` too. The
// game's folder (/game/) is nginx's, unless `nginx` is false (a test that changes the folder under
// a running server) or there is no nginx.
export async function serve(mounts, answers = {}, {nginx = true, more = {}} = {}) {
  const own = await serveFiles(mounts, answers, more);
  if (!nginx || !mounts['/game/'] || !nginxPath()) return own;
  const front = await startNginx(mounts['/game/'], own.port);
  return {
    port: front.port, requests: front.requests,
    closeAllConnections() { own.closeAllConnections(); },
    close(done) {
      Promise.all([front.close(), new Promise((resolve) => own.close(resolve))]).then(() => done && done());
    },
  };
}

function serveFiles(mounts, answers, more) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const headers = {'Cache-Control': 'no-cache', ...more};
    if (answers[url]) return answers[url](req, res, headers);
    const prefix = prefixes.find((p) => url.startsWith(p));
    const base = prefix && path.resolve(mounts[prefix]);
    const file = prefix && path.resolve(base, '.' + url.slice(prefix.length - 1));
    if (!prefix || !file.startsWith(base) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, headers);
      return res.end();
    }
    headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.port = server.address().port;
    resolve(server);
  }));
}

function commandPath(name) {
  try {
    return execFileSync('sh', ['-c', 'command -v ' + name], {encoding: 'utf8'}).trim();
  } catch {
    return null;
  }
}

export function chromiumPath() {
  if (process.env.CHROME) return process.env.CHROME;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = commandPath(name);
    if (found) return found;
  }
  throw new Error('no Chromium: install Debian\'s chromium or set CHROME');
}

// Without the background networking flags Chromium reaches for hosts a closed network refuses.
// Each browser has a profile of its own (about 60 MB once the game is cached in it).
// A browser launched with `options` on a profile of its own, removed once the browser has ended
// (a profile that cannot be removed is left, never a failure); one given as `kept` is the
// caller's, kept for the next browser.
async function launchWithProfile(prefix, kept, options) {
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const remove = () => {
    if (kept) return;
    try { fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100}); } catch { /* left */ }
  };
  let browser;
  try {
    browser = await puppeteer.launch({...options, headless: true, timeout: 180000, protocolTimeout: 600000,
                                      userDataDir: profile});
  } catch (e) {
    remove();
    throw e;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { remove(); }
  };
  return browser;
}

export async function launchChromium({profile: kept = null} = {}) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium will not start as root otherwise
  // A busy two-core machine may take long to start it: the waits are generous, never judged.
  return launchWithProfile('tmitter-chromium-', kept, {executablePath: chromiumPath(), args});
}

export function firefoxPath() {
  if (process.env.FIREFOX) return process.env.FIREFOX;
  const found = commandPath('firefox-esr') || commandPath('firefox');
  if (!found) throw new Error('no Firefox: install Debian\'s firefox-esr or set FIREFOX');
  return found;
}

// Firefox ESR, headless, driven over WebDriver BiDi, with a profile of its own as Chromium has.
// The page may sound without a touch, as Chromium is told.
export async function launchFirefox() {
  return launchWithProfile('tmitter-firefox-', null, {
    browser: 'firefox', executablePath: firefoxPath(),
    extraPrefsFirefox: {'media.autoplay.default': 0, 'media.volume_scale': '0.0'}});
}

// The browser a test names: chromium (the default) or firefox.
export function launchBrowser(name = 'chromium') {
  if (name === 'firefox') return launchFirefox();
  if (name !== 'chromium') throw new Error('no browser called ' + name);
  return launchChromium();
}
