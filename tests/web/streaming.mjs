// A new player's first start with the start's files held back on the way (as a slow network
// would): the splash comes with the first frame's files alone, the loading screen stays while the
// start's files are missing and its bar shows no more than has come, and once they arrive the
// opening plays, every file it reads there. Nothing here is timed: the held files come only when
// the test lets them.
//
//   node streaming.mjs [--game DIR]
import {launchChromium} from './browser.mjs';
import {atRest, fail, phonePage, serveGame} from './game_page.mjs';

async function main() {
  const {server, base} = await serveGame(process.argv.slice(2));
  const browser = await launchChromium();
  try {
    const page = await phonePage(browser);
    const lines = [];
    let screens = [];
    const screen = (want) => new Promise((resolve) => {
      const look = () => (screens.includes(want) ? resolve() : setTimeout(look, 100));
      look();
    });
    page.on('console', (m) => {
      lines.push(m.text());
      const change = /^INFO: screen (\d+) -> (\d+)$/.exec(m.text());
      if (change) screens.push(change[1] + '>' + change[2]);
    });
    const refused = [];
    page.on('response', (r) => { if (r.status() >= 400 && !/services\.conf$/.test(r.url())) refused.push(r.url()); });
    const held = [];
    await page.setRequestInterception(true);
    page.on('request', (r) => (/\/packs\/start-/.test(r.url()) ? held.push(r) : r.continue()));
    const query = new URLSearchParams({script: '/tests/web/scripts/first_visit.tms', clock: '1767226300', seed: '7',
                                       live: '1', save: 'streaming-' + process.pid});
    await page.goto(base + '?' + query.toString());

    await screen('0>1');  // from the splash to the loading screen
    await atRest(page);
    const progress = await page.evaluate(() => TmPacks.progress());
    console.log('with the start held:', JSON.stringify(progress), 'screens', screens.join(' '));
    if (!held.length) fail('no file of the start was asked for');
    if (screens.some((s) => s.startsWith('1>'))) fail('the loading screen went on without the start\'s files');
    if (progress.startLoaded !== 0 || progress.firstLoaded !== progress.first) fail('the progress is not what came');

    for (const r of held.splice(0)) r.continue();
    page.on('request', () => held.splice(0).forEach((r) => r.continue()));  // the start's later packs too
    await screen('1>2');  // the opening
    await atRest(page).catch(() => {});  // the opening moves on its own: a few seconds of it is enough
    if (refused.length) fail('the server had no ' + refused.join(', '));
    const missing = lines.filter((l) => /^INFO: .*(not found|cannot read|sprite sheet|unreadable|missing)/i.test(l));
    if (missing.length) fail('the game read files before they came: ' + missing.join('; '));
    console.log('streaming: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
