// The phone's keyboard, on an emulated phone: on the profile editor a live script brings up
// (scripts/phone_profile.tms), a touch on a box puts the page's input element over it. The player
// types Chinese, a composition of the input method, an emoji, a bidi mark and more than the box
// holds, through the element as the device's keyboard would; with the keyboard up (a smaller
// visual viewport) the box stays above it, and the game goes back when it closes. Return and
// leaving the element confirm; OK stores both entries, which the editor opened again shows. The
// default name and id open selected, so that what is typed replaces them; the caret the player
// moves is drawn where it is; the id's box asks for a Latin keyboard.
//
//   node keyboard.mjs [--game DIR]
import {launchChromium} from './browser.mjs';
import {fail, pause, phonePage, serveGame} from './game_page.mjs';


// The editor's boxes and buttons in design units (640 x 1136, origin bottom left), as the layouts
// place them: the name box is 270 x 56 with its bottom right corner at (315, 951), the id box
// with its bottom left at (326, 951).
const nameBox = {x: 45, y: 951, w: 270, h: 56};
const idBox = {x: 326, y: 951, w: 270, h: 56};
const okButton = {x: 320, y: 425};
const profileButton = {x: 590, y: 852};  // my page's, right-aligned at 610

const typedName = '炎上日本😀超過';  // what was typed over the default "炎", without the mark, cut to 7
const typedId = 'abc';              // typed over the default "homu_homu"

async function canvasRect(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height};
  });
}

function onScreen(c, x, y) { return {x: c.x + x / 640 * c.w, y: c.y + (1136 - y) / 1136 * c.h}; }

async function touch(page, point) {
  const p = onScreen(await canvasRect(page), point.x, point.y);
  await page.touchscreen.tap(p.x, p.y);
}

async function touchBox(page, box) { await touch(page, {x: box.x + box.w / 2, y: box.y + box.h / 2}); }

async function field(page) {
  return page.evaluate(() => {
    const e = document.getElementById('tmitter-keyboard');
    if (!e) return {shown: false, focused: false};
    const r = e.getBoundingClientRect(), style = getComputedStyle(e);
    return {shown: style.display !== 'none', focused: document.activeElement === e, value: e.value,
            selection: [e.selectionStart, e.selectionEnd], inputMode: e.inputMode,
            left: r.left, top: r.top, width: r.width, height: r.height, fontSize: parseFloat(style.fontSize)};
  });
}

// The element has the focus and, once the game has opened the box, the box's text.
async function typingInto(page, want) {
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'tmitter-keyboard',
                             {timeout: 30000}).catch(() => fail('a touch on a box did not open the keyboard'));
  if (want !== undefined) {
    await page.waitForFunction((w) => document.getElementById('tmitter-keyboard').value === w, {timeout: 5000}, want)
      .catch(() => {});
  }
  const f = await field(page);
  if (want !== undefined && f.value !== want) fail(`the element holds "${f.value}", the box "${want}"`);
  return f;
}

async function closed(page) {
  await page.waitForFunction(() => {
    const e = document.getElementById('tmitter-keyboard');
    return e && getComputedStyle(e).display === 'none' && document.activeElement !== e;
  }, {timeout: 30000}).catch(() => fail('the entry was not confirmed: the element is still there'));
}

// The element lies over the box, as the canvas shows it now.
async function checkOver(page, box) {
  const c = await canvasRect(page), f = await field(page);
  const top = onScreen(c, box.x, box.y + box.h), bottom = onScreen(c, box.x + box.w, box.y);
  const want = {left: top.x, top: top.y, width: bottom.x - top.x, height: bottom.y - top.y};
  console.log('over the box', JSON.stringify({want, got: f}));
  for (const k of Object.keys(want)) if (Math.abs(want[k] - f[k]) > 3) fail(`the element is not over the box (${k})`);
  if (f.fontSize < 16) fail('the element\'s text is smaller than 16px: the page would zoom');
  return f;
}

// The box as the game draws it, under the see-through element.
async function boxPicture(page) {
  const f = await field(page);
  return page.screenshot({clip: {x: f.left, y: f.top, width: f.width, height: f.height}, encoding: 'base64',
                          captureBeyondViewport: false});
}

async function shownInBox(page, before, what = 'the box does not show the composition') {
  for (let i = 0; i < 50; ++i) {
    await pause(100);
    if ((await boxPicture(page)) !== before) return;
  }
  fail(what);
}

// The keyboard comes up: what is left of the screen, the visual viewport, is `height` tall.
async function keyboardUp(page, height) {
  await page.evaluate((h) => {
    Object.defineProperty(window.visualViewport, 'height', {configurable: true, get: () => h});
    window.visualViewport.dispatchEvent(new Event('resize'));
  }, height);
}

async function keyboardDown(page) {
  await page.evaluate(() => {
    delete window.visualViewport.height;
    window.visualViewport.dispatchEvent(new Event('resize'));
  });
}

async function atRest(page) {
  const shot = async () => page.screenshot({encoding: 'base64', captureBeyondViewport: false});
  let last = await shot();
  for (let i = 0; i < 60; ++i) {
    await pause(1000);
    const now = await shot();
    if (now === last) return;
    last = now;
  }
  fail('the game never came to rest');
}

async function openEditor(page, base) {
  let ready, failed;
  const shown = new Promise((resolve, reject) => { ready = resolve; failed = reject; });
  await page.exposeFunction('tmitterShot', (name) => { if (name === 'ready.png') ready(); });
  page.on('console', (m) => { if (/^script exit [1-9]/.test(m.text())) failed(new Error('the live script failed')); });
  const query = new URLSearchParams({script: '/tests/web/scripts/phone_profile.tms', story: '/tests/fixtures/story/screens.plist',
                                     clock: '1767226300', seed: '7', live: '1', save: 'keyboard-' + process.pid});
  await page.goto(base + '?' + query.toString());
  await shown;
  await atRest(page);
}

async function typeName(page, cdp) {
  const home = await canvasRect(page);
  await touchBox(page, nameBox);
  if ((await page.evaluate(() => window.tmFocusedInTouch)) !== 'tmitter-keyboard')
    fail('the touch on the box did not focus the element while it was handled: Safari would open no keyboard');
  const opened = await typingInto(page, '炎');
  if (opened.selection.join() !== '0,1') fail(`the default name is not selected (${opened.selection})`);
  if (opened.inputMode === 'url') fail('the name box asks for a Latin keyboard');
  await checkOver(page, nameBox);
  await keyboardUp(page, 150);
  const f = await checkOver(page, nameBox);
  if (f.top + f.height > 150) fail('the keyboard covers the box');
  if ((await canvasRect(page)).y >= home.y) fail('the game did not move up with the box');
  await cdp.send('Input.insertText', {text: '炎上'});
  await pause(500);
  const before = await boxPicture(page);
  await cdp.send('Input.imeSetComposition', {text: 'にほ', selectionStart: 2, selectionEnd: 2});
  await shownInBox(page, before);
  await cdp.send('Input.insertText', {text: '日本'});  // the candidate taken
  await cdp.send('Input.insertText', {text: '😀\u200F超過上限'});
  const typed = (await field(page)).value;
  if (typed !== typedName) fail(`the box kept "${typed}", not "${typedName}"`);
  const atEnd = await boxPicture(page);
  await page.evaluate(() => document.activeElement.setSelectionRange(2, 2));  // the player moves the caret
  await shownInBox(page, atEnd, 'the drawn caret did not follow the element\'s');
  await page.keyboard.press('Enter');
  await closed(page);
  await keyboardDown(page);
  const back = await canvasRect(page);
  if (Math.abs(back.y - home.y) > 0.5) fail('the game did not go back when the keyboard closed');
}

async function typeId(page, cdp) {
  await touchBox(page, idBox);
  const opened = await typingInto(page, 'homu_homu');
  if (opened.inputMode !== 'url') fail(`the id box does not ask for a Latin keyboard (inputmode "${opened.inputMode}")`);
  await checkOver(page, idBox);
  await cdp.send('Input.insertText', {text: 'abc'});
  await page.evaluate(() => document.activeElement.blur());  // the keyboard's own done
  await closed(page);
}

// OK stores the entries; my page's profile button opens the editor again on what was stored.
async function checkStored(page) {
  await touch(page, okButton);
  await atRest(page);
  await touch(page, profileButton);
  await atRest(page);
  await touchBox(page, nameBox);
  await typingInto(page, typedName);
  await page.keyboard.press('Escape');
  await closed(page);
  await touchBox(page, idBox);
  await typingInto(page, typedId);
}

async function main() {
  const {server, base} = await serveGame();
  const browser = await launchChromium();
  try {
    const page = await phonePage(browser);
    // What has the focus once a touch has been handled, before the game's next frame: a phone's
    // browser opens its keyboard only for a focus given while it handles the touch.
    await page.evaluateOnNewDocument(() => window.addEventListener('touchend', () => {
      window.tmFocusedInTouch = document.activeElement ? document.activeElement.id : '';
    }, {passive: true}));
    // A Traditional Chinese phone: the game starts in Chinese, with its default name "炎".
    await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['zh-TW']}));
    const cdp = await page.createCDPSession();
    await openEditor(page, base);
    await typeName(page, cdp);
    await typeId(page, cdp);
    await checkStored(page);
    console.log('keyboard: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
