// A page loaded once starts again with its server gone, from its service worker (the game on
// screen, the page controlled by the worker), in the browser named: chromium (the default),
// firefox or webkit (webkit.py --offline). The phone's case (phone.mjs) plays the same in
// Chromium on an emulated phone.
//
//   node offline.mjs [--game DIR] [--browser chromium|firefox|webkit]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {spawn} from 'node:child_process';
import {launchBrowser} from './browser.mjs';
import {fail, serveGame, started} from './game_page.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const goAway = (server) => {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(resolve));
};

async function inWebkit(server, url) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-webkit-'));
  try {
    const child = spawn('xvfb-run', ['-a', '/usr/bin/python3', path.join(here, 'webkit.py'), '--offline', url, data, '300'],
                        {stdio: ['pipe', 'pipe', process.stderr]});
    readline.createInterface({input: child.stdout}).on('line', async (line) => {
      process.stderr.write(line + '\n');
      if (line !== 'webkit: ready') return;
      await goAway(server);
      child.stdin.write('go\n');
    });
    const code = await new Promise((resolve) => child.on('exit', (c) => resolve(c ?? 2)));
    if (code !== 0) fail('the page did not start again with its server gone');
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

async function main() {
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--browser');
  const name = at >= 0 ? argv.splice(at, 2)[1] : 'chromium';
  const {server, base} = await serveGame(argv);
  if (name === 'webkit') {
    try {
      await inWebkit(server, base + '?save=offline-' + process.pid);
    } finally {
      server.close();
    }
    console.log('offline (webkit): the game started with its server gone');
    return;
  }
  const browser = await launchBrowser(name);
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(300000);
    page.on('console', (m) => process.stderr.write(m.text() + '\n'));
    page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
    await page.goto(base + '?save=offline-' + process.pid);
    await started(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});
    await goAway(server);
    await page.reload();
    await started(page);
    if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null)))
      fail('the page loaded offline is not served by its service worker');
    console.log(`offline (${name}): the game started with its server gone`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
