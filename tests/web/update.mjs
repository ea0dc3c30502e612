// The save through an update of the game. The installed game (its service worker in control) plays
// to a known point on a save; then the server has a new build: a copy of the game with one file
// changed, and so a service worker of another version (cmake/web_sw.cmake). The next load finds
// the new worker, which takes over; the start after it runs the new build, and the save is where
// the first play left it (scripts/reload_second.tms expects it).
//
//   node update.mjs [--game DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {serve, launchChromium} from './browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');

function fail(message) { throw new Error(message); }

function cachedFiles(sw) {
  const list = /const files = \[([^\]]*)\]/.exec(fs.readFileSync(sw, 'utf8'));
  if (!list) fail('no list of files in ' + sw);
  return list[1].split(',').map((s) => s.trim().replace(/^'|'$/g, ''));
}

function versionOf(dir) {
  return /const version = '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
}

// The build of the page's files only, and the next build: page.js says which one it is.
function builds(game) {
  const files = cachedFiles(path.join(game, 'sw.js'));
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-update-'));
  const first = path.join(top, 'first'), next = path.join(top, 'next');
  // The host holds the whole build: the worker's files and the packs fetched only on need.
  const manifest = JSON.parse(fs.readFileSync(path.join(game, 'files.json'), 'utf8'));
  const served = new Set([...files, ...manifest.files.map((f) => f.name), 'files.json', 'sw.js']);
  for (const name of served) {
    fs.mkdirSync(path.dirname(path.join(first, name)), {recursive: true});
    fs.copyFileSync(path.join(game, name), path.join(first, name));
  }
  fs.cpSync(first, next, {recursive: true});
  fs.appendFileSync(path.join(next, 'page.js'), '\nwindow.tmitterBuild = 2;\n');
  execFileSync('cmake', ['-DOUT=' + next, '-DSOURCE=' + path.join(root, 'web/sw.js'), '-DFILES=' + files.join(','),
                         '-P', path.join(root, 'cmake/web_sw.cmake')]);
  if (versionOf(first) === versionOf(next)) fail('the changed build has the same version');
  return {top, first, next};
}

// Loads the page and, for a script, waits for its "script exit N".
async function load(page, url, scripted) {
  let settle;
  const ended = new Promise((resolve) => { settle = resolve; });
  const listen = (m) => { const e = /^script exit (\d)$/.exec(m.text()); if (e) settle(Number(e[1])); };
  page.on('console', listen);
  await page.goto(url);
  if (scripted) {
    const late = new Promise((resolve) => setTimeout(() => resolve('late'), 300000));
    const status = await Promise.race([ended, late]);
    if (status === 'late') fail(url + ': no "script exit" within 300 s');
    page.off('console', listen);
    return status;
  }
  await page.waitForFunction(() => window.tmitterFirstFrame !== undefined);
  page.off('console', listen);
  return 0;
}

async function main() {
  const args = process.argv.slice(2);
  const game = path.resolve(args[0] === '--game' ? args[1] : path.join(root, 'build-web'));
  const {top, first, next} = builds(game);
  const mounts = {'/game/': first, '/': root};
  const server = await serve(mounts, {}, {nginx: false});  // the folder changes under it
  const base = `http://127.0.0.1:${server.port}/game/index.html`;
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(300000);
    await page.setViewport({width: 640, height: 1136});
    page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
    page.on('console', (m) => { if (!m.text().startsWith('INFO')) process.stderr.write(m.text() + '\n'); });
    const played = 'update-' + process.pid;
    const script = (name) => base + '?' + new URLSearchParams({script: '/tests/web/scripts/' + name,
      story: '/tests/fixtures/story/feed.plist', clock: '1767225600', seed: '7', save: played}).toString();
    const plain = base + '?save=update-plain-' + process.pid;

    await load(page, plain, false);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});
    if ((await load(page, script('reload_first.tms'), true)) !== 0) fail('the first build did not play to its point');

    mounts['/game/'] = next;
    await load(page, plain, false);  // the browser finds the new worker, which takes over
    const version = versionOf(next);
    await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === v), {timeout: 120000}, version);
    await load(page, plain, false);
    const running = await page.evaluate(() => ({build: window.tmitterBuild, controlled: navigator.serviceWorker.controller !== null}));
    if (running.build !== 2 || !running.controlled) fail('the next start does not run the new build: ' + JSON.stringify(running));
    if ((await load(page, script('reload_second.tms'), true)) !== 0) fail('the save is not as the first build left it');
    const still = await page.evaluate(() => window.tmitterBuild);
    if (still !== 2) fail('the scripted start after the update ran the old build');
    console.log('update: the new build runs on the save the old one left');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(top, {recursive: true, force: true});
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
