// The page on other screens than a phone held upright: a phone turned to landscape while the game
// runs, with the page's note beside it to turn the phone upright, in the game's language; and desktop browsers at one and two device pixels to the CSS pixel, played with the mouse
// (the wheel scrolls the timeline, a click on a tab of the footer opens its screen).
//
//   node sizes.mjs [--game DIR]
import {launchChromium} from './browser.mjs';
import {atRest, canvasShot, changes, checkScreen, fail, openFeed, phone, serveGame} from './game_page.mjs';

const turned = {...phone, width: 844, height: 390, isLandscape: true};
const desktops = [{width: 1280, height: 800, deviceScaleFactor: 1}, {width: 1440, height: 900, deviceScaleFactor: 2}];

async function withPage(browser, viewport, play) {
  const page = await browser.newPage();
  page.setDefaultTimeout(300000);
  page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
  try {
    await page.setViewport(viewport);
    await play(page);
  } finally {
    await page.close();
  }
}

// The note to turn the phone: shown beside the game, in the page's language, only on a touch
// screen turned sideways.
async function checkTurnNote(page, what, wanted) {
  const note = await page.evaluate(() => {
    const n = document.getElementById('turn'), c = document.getElementById('canvas').getBoundingClientRect();
    const r = n.getBoundingClientRect();
    return {shown: getComputedStyle(n).display !== 'none', text: n.innerText.trim(), lang: document.documentElement.lang,
            right: r.right, canvasLeft: c.left};
  });
  console.log(what, 'note', JSON.stringify(note));
  if (note.shown !== wanted) fail(`${what}: the note to turn the phone is ${note.shown ? 'shown' : 'not shown'}`);
  if (!wanted) return;
  const words = {en: /^Turn your phone upright/, 'zh-Hant': /手機/};
  if (!words[note.lang] || !words[note.lang].test(note.text)) fail(`${what}: the note is not in the page's language (${note.lang})`);
  if (note.right > note.canvasLeft + 0.5) fail(`${what}: the note covers the game`);
}

async function checkMouse(page, what) {
  const {box} = await canvasShot(page);
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  const before = await atRest(page);
  await page.mouse.move(x, y);
  await page.mouse.wheel({deltaY: 300});
  if (!(await changes(page, before))) fail(`${what}: the mouse wheel did not scroll the timeline`);
  const scrolled = await atRest(page);
  await page.mouse.click(box.x + box.width * 0.9, box.y + box.height * 0.97);  // the footer's my page
  if (!(await changes(page, scrolled))) fail(`${what}: a click on my page's tab did not open it`);
}

async function main() {
  const {server, base} = await serveGame();
  const browser = await launchChromium();
  try {
    await withPage(browser, phone, async (page) => {
      // A Traditional Chinese phone: the note in Chinese (the desktops below play in English).
      await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['zh-TW']}));
      await openFeed(page, base, 'turned-' + process.pid);
      await checkScreen(page, 'upright');
      await checkTurnNote(page, 'upright', false);
      await page.setViewport(turned);
      await atRest(page);
      await checkScreen(page, 'turned');
      await checkTurnNote(page, 'turned', true);
    });
    for (const viewport of desktops) {
      const what = `desktop ${viewport.width}x${viewport.height}@${viewport.deviceScaleFactor}`;
      await withPage(browser, viewport, async (page) => {
        await openFeed(page, base, `desktop-${viewport.deviceScaleFactor}-${process.pid}`);
        await checkScreen(page, what);
        await checkTurnNote(page, what, false);
        await checkMouse(page, what);
      });
    }
    console.log('sizes: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
