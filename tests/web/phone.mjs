// The page on an emulated phone: a touch screen, a phone's viewport at three device pixels to
// the CSS pixel. The game fills the screen in its proportions at the device's pixel ratio; on a
// timeline brought up by a live script (scripts/phone_feed.tms), a drag through the browser's own
// touch events scrolls the list and a touch tap on a post changes the screen; the phone's back
// gesture then is the game's own back, twice, and never leaves the page; and once the page has
// been loaded it loads again with its server gone, from its service worker.
//
//   node phone.mjs [--game DIR]
import {launchChromium} from './browser.mjs';
import {atRest, canvasShot, changes, checkScreen, fail, openFeed, pause, phonePage, serveGame, started}
  from './game_page.mjs';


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
  if (!(await changes(page, before))) fail('a touch tap did not change the screen');
  return before;
}

// The browser's back (a phone's back gesture): twice, and the page stays, keeping its entry for the
// next back.
async function checkBack(page) {
  const address = page.url();
  const back = async () => {
    await page.evaluate(() => new Promise((resolve) => {
      window.addEventListener('popstate', () => setTimeout(resolve), {once: true});
      history.back();
    }));
    if (page.url() !== address) fail('the back gesture left the game for ' + page.url());
    const kept = await page.evaluate(() => history.state && history.state.tmitter);
    if (kept !== 'game') fail('the page did not keep its entry for the next back');
  };
  await atRest(page);
  // What back shows is played by tests/scripts/phone_back.tms; here, that the gesture reaches the
  // game and keeps the page. (A picture of the timeline again proved unsteady on a busy machine.)
  await back();
  await atRest(page);
  await back();
  await atRest(page);
  if (!(await page.evaluate(() => window.tmitterFirstFrame !== undefined))) fail('the page was loaded anew');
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
  const {server, base} = await serveGame();
  const browser = await launchChromium();
  try {
    const page = await phonePage(browser);
    await openFeed(page, base, 'phone-feed-' + process.pid);
    await checkScreen(page, 'phone');
    await checkDrag(page);
    await checkTap(page);
    await checkBack(page);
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
