// The page on an emulated phone: a touch screen, a phone's viewport at three device pixels to
// the CSS pixel. The game fills the screen in its proportions at the device's pixel ratio; on a
// timeline brought up by a live script (scripts/phone_feed.tms), a drag through the browser's own
// touch events scrolls the list and a touch tap on a post changes the screen; and once the page
// has been loaded it loads again with its server gone, from its service worker.
//
//   node phone.mjs [--game DIR]
import path from 'node:path';
import {serve, launchChromium} from './browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const userAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                  'Chrome/120.0 Mobile Safari/537.36';

function fail(message) { throw new Error(message); }

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function started(page) {
  await page.waitForFunction(() => window.tmitterFirstFrame !== undefined, {timeout: 300000});
}

async function canvasShot(page) {
  const box = await (await page.$('#canvas')).boundingBox();
  return {box, picture: (await page.screenshot({clip: box, encoding: 'base64'}))};
}

// Until two pictures of the canvas a second apart agree: the game is at rest.
async function atRest(page) {
  let last = (await canvasShot(page)).picture;
  for (let i = 0; i < 60; ++i) {
    await pause(1000);
    const now = (await canvasShot(page)).picture;
    if (now === last) return now;
    last = now;
  }
  fail('the game never came to rest');
}

async function checkScreen(page) {
  const m = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const el = document.getElementById('canvas');
    return {cssW: c.width, cssH: c.height, left: c.left, top: c.top, w: el.width, h: el.height,
            dpr: devicePixelRatio, vw: innerWidth, vh: innerHeight, scrollH: document.documentElement.scrollHeight};
  });
  console.log('screen', JSON.stringify(m));
  if (Math.abs(m.cssW / m.cssH - 640 / 1136) > 0.01) fail('the canvas is not in the design proportions');
  if (m.cssW > m.vw + 0.5 || m.cssH > m.vh + 0.5) fail('the canvas is larger than the screen');
  if (Math.abs(m.cssW - m.vw) > 1 && Math.abs(m.cssH - m.vh) > 1) fail('the canvas does not fill the screen');
  if (Math.abs(m.w - Math.floor(m.cssW * m.dpr)) > 1) fail('the canvas is not drawn at the device pixel ratio');
  if (m.scrollH > m.vh) fail('the page scrolls');
}

// The timeline of the live script, once the script has said it is there.
async function openFeed(page, base) {
  let ready, failed;
  const shown = new Promise((resolve, reject) => { ready = resolve; failed = reject; });
  await page.exposeFunction('tmitterShot', (name) => { if (name === 'ready.png') ready(); });
  page.on('console', (m) => { if (/^script exit [1-9]/.test(m.text())) failed(new Error('the live script failed')); });
  const query = new URLSearchParams({script: '/tests/web/scripts/phone_feed.tms', story: '/tests/fixtures/story/screens.plist',
                                     clock: '1767226300', seed: '7', live: '1', save: 'phone-feed-' + process.pid});
  await page.goto(base + '?' + query.toString());
  await shown;
}

async function checkDrag(page) {
  const before = await atRest(page);
  const {box} = await canvasShot(page);
  const x = box.x + box.width / 2;
  const touch = await page.touchscreen.touchStart(x, box.y + box.height * 0.7);
  for (let step = 1; step <= 10; ++step) {
    await touch.move(x, box.y + box.height * (0.7 - 0.04 * step));
    await pause(16);
  }
  await touch.end();
  if ((await atRest(page)) === before) fail('a touch drag did not scroll the list');
}

async function checkTap(page) {
  const before = await atRest(page);
  const {box} = await canvasShot(page);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 30; ++i) {
    await pause(100);
    if ((await canvasShot(page)).picture !== before) return;
  }
  fail('a touch tap did not change the screen');
}

// The network goes away with the server itself: this Chromium no longer takes the protocol's
// offline switch, and a server that is gone is what a phone without a network sees.
async function checkOffline(page, server) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await page.reload();
  await started(page);
  const controlled = await page.evaluate(() => navigator.serviceWorker.controller !== null);
  if (!controlled) fail('the page loaded offline is not served by its service worker');
}

async function main() {
  const args = process.argv.slice(2);
  const game = path.resolve(args[0] === '--game' ? args[1] : path.join(root, 'build-web'));
  const server = await serve({'/game/': game, '/': root});
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(300000);
    page.on('console', (m) => process.stderr.write(m.text() + '\n'));
    page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
    await page.emulate({viewport: phone, userAgent});
    const base = `http://127.0.0.1:${server.port}/game/index.html`;
    await openFeed(page, base);
    await checkScreen(page);
    await checkDrag(page);
    await checkTap(page);
    await page.goto(base + '?save=phone-' + process.pid);
    await started(page);
    await checkOffline(page, server);
    console.log('phone: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
