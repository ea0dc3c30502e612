// What the tests of the visible page share: the emulated phone, pictures of the canvas, waiting
// for the game to come to rest, the timeline of a live script, and the canvas's place on the
// screen.
import path from 'node:path';
import {serve} from './browser.mjs';

// A phone held upright: a touch screen, a phone's viewport at three device pixels to the CSS pixel.
export const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
export const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                          'Chrome/120.0 Mobile Safari/537.36';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

// The game served on loopback: the build (or the folder after --game) under /game/, the
// repository at / (the scripts and stories of the tests).
export async function serveGame(argv = process.argv.slice(2)) {
  const game = path.resolve(argv[0] === '--game' ? argv[1] : path.join(root, 'build-web'));
  const server = await serve({'/game/': game, '/': root});
  return {server, base: `http://127.0.0.1:${server.port}/game/index.html`};
}

// A new page on the emulated phone, its console and errors on standard error.
export async function phonePage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(300000);
  page.on('console', (m) => process.stderr.write(m.text() + '\n'));
  page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
  await page.emulate({viewport: phone, userAgent: phoneAgent});
  return page;
}

export function fail(message) { throw new Error(message); }

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

export async function started(page) {
  await page.waitForFunction(() => window.tmitterFirstFrame !== undefined, {timeout: 300000});
}

export async function canvasShot(page) {
  const box = await (await page.$('#canvas')).boundingBox();
  return {box, picture: (await page.screenshot({clip: box, encoding: 'base64', captureBeyondViewport: false}))};
}

// Until two pictures of the canvas a second apart agree: the game is at rest.
export async function atRest(page) {
  let last = (await canvasShot(page)).picture;
  for (let i = 0; i < 60; ++i) {
    await pause(1000);
    const now = (await canvasShot(page)).picture;
    if (now === last) return now;
    last = now;
  }
  fail('the game never came to rest');
}

// Until the canvas's picture is no longer `before`, for at most three seconds.
export async function changes(page, before) {
  for (let i = 0; i < 30; ++i) {
    await pause(100);
    if ((await canvasShot(page)).picture !== before) return true;
  }
  return false;
}

// The timeline of the live script (scripts/phone_feed.tms), once the script has said it is there.
export async function openFeed(page, base, save) {
  let ready, failed;
  const shown = new Promise((resolve, reject) => { ready = resolve; failed = reject; });
  await page.exposeFunction('tmitterShot', (name) => { if (name === 'ready.png') ready(); });
  page.on('console', (m) => { if (/^script exit [1-9]/.test(m.text())) failed(new Error('the live script failed')); });
  const query = new URLSearchParams({script: '/tests/web/scripts/phone_feed.tms', story: '/tests/fixtures/story/screens.plist',
                                     clock: '1767226300', seed: '7', live: '1', save});
  await page.goto(base + '?' + query.toString());
  await shown;
}

// The game fills the screen in its proportions, centred, at the device's pixel ratio, and the
// page does not scroll.
export async function checkScreen(page, what) {
  const m = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const el = document.getElementById('canvas');
    return {cssW: c.width, cssH: c.height, left: c.left, top: c.top, w: el.width, h: el.height,
            dpr: devicePixelRatio, vw: innerWidth, vh: innerHeight, scrollH: document.documentElement.scrollHeight};
  });
  console.log(what, JSON.stringify(m));
  const wrong = (why) => fail(`${what}: ${why}`);
  if (Math.abs(m.cssW / m.cssH - 640 / 1136) > 0.01) wrong('the canvas is not in the design proportions');
  if (m.cssW > m.vw + 0.5 || m.cssH > m.vh + 0.5) wrong('the canvas is larger than the screen');
  if (Math.abs(m.cssW - m.vw) > 1 && Math.abs(m.cssH - m.vh) > 1) wrong('the canvas does not fill the screen');
  if (Math.abs(m.left - (m.vw - m.cssW) / 2) > 1 || Math.abs(m.top - (m.vh - m.cssH) / 2) > 1) wrong('the canvas is not centred');
  if (Math.abs(m.w - Math.floor(m.cssW * m.dpr)) > 1) wrong('the canvas is not drawn at the device pixel ratio');
  if (m.scrollH > m.vh) wrong('the page scrolls');
}
