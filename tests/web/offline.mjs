// A page loaded once starts again with its server gone, from its service worker (the game on
// screen, the page controlled by the worker), in the browser named: chromium (the default) or
// firefox. The phone's case (phone.mjs) plays the same in Chromium on an emulated phone.
//
//   node offline.mjs [--game DIR] [--browser chromium|firefox]
import {launchBrowser} from './browser.mjs';
import {fail, serveGame, started} from './game_page.mjs';

async function main() {
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--browser');
  const name = at >= 0 ? argv.splice(at, 2)[1] : 'chromium';
  const {server, base} = await serveGame(argv);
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
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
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
