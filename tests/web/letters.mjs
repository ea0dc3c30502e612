// The letters that come on need, on an emulated phone: up to the profile editor (a live script,
// scripts/phone_profile.tms) the page has fetched none of the typing set's parts nor of the emoji's;
// a touch on the name box fetches the typing set of the box's weight, and an emoji typed the emoji
// part that has it. The name typed with them, a letter of the typing set and an emoji, is then drawn
// in the box as the desktop's game draws it (its faces all installed), compared picture to picture.
// The same play hears the shipped sounds, Ogg Vorbis, decoded by the page's SDL_mixer.
//
//   node letters.mjs [--game DIR]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launchChromium} from './browser.mjs';
import {atRest, canvasShot, fail, pause, phonePage, serveGame} from './game_page.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const game = path.resolve(process.argv[2] === '--game' ? process.argv[3] : path.join(root, 'build-web'));

// The name box in design units (640 x 1136, origin bottom left), as the layout places it.
const nameBox = {x: 45, y: 951, w: 270, h: 56};
const nameText = {...nameBox, w: 100};  // where three letters are drawn: a letter wrong there is much of it
const emoji = '😀';

// A letter of the third part of the typing set: one the story never shows.
function typingLetter() {
  const table = fs.readFileSync(path.join(game, 'fonts/faces.txt'), 'utf8').split('\n').map((l) => l.split('\t'));
  const part = table.find((f) => f[1] === 'regular+' && f[2] === 'typing-regular-3.otf');
  if (!part) fail('no third part of the typing set in faces.txt');
  return [...part[4]][100];
}

const needs = (urls) => urls.filter((u) => /\/packs\/need-/.test(u)).map((u) => u.replace(/.*\/packs\/(need-[^.]*)\..*/, '$1'));

async function touchBox(page) {
  const {box} = await canvasShot(page);
  const x = box.x + (nameBox.x + nameBox.w / 2) / 640 * box.width;
  const y = box.y + (1136 - nameBox.y - nameBox.h / 2) / 1136 * box.height;
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'tmitter-keyboard',
                             {timeout: 30000}).catch(() => fail('a touch on the name box did not open the keyboard'));
}

// The desktop's game, headless, at the same editor with the same name typed: its picture.
function desktopPicture(dir, name) {
  const script = fs.readFileSync(path.join(root, 'tests/web/scripts/phone_profile.tms'), 'utf8')
    .replace(/^shot ready\.png$/m, `type 0 ${name}\nwait 1\nshot name.png`);
  fs.writeFileSync(path.join(dir, 'name.tms'), script);
  fs.mkdirSync(path.join(dir, 'data'));
  execFileSync(path.join(root, 'build/tmitter'), ['--headless', '--data-dir', 'data', '--clock', '1767226300', '--seed', '7',
                                                  '--story', path.join(root, 'tests/fixtures/story/screens.plist'),
                                                  '--script', 'name.tms'],
               {cwd: dir, env: {...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', TMITTER_AD_CONFIG_URL: ''},
                stdio: 'inherit'});
  return fs.readFileSync(path.join(dir, 'name.png')).toString('base64');
}

// The name's letters cut out of a picture of the whole game, at the design's size.
async function cutBox(page, picture) {
  return page.evaluate(async (picture, b) => {
    const img = new Image();
    await new Promise((resolve, reject) => { img.onload = resolve; img.onerror = reject; img.src = 'data:image/png;base64,' + picture; });
    const k = img.width / 640;
    const c = document.createElement('canvas');
    c.width = b.w;
    c.height = b.h;
    const g = c.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, b.x * k, (1136 - b.y - b.h) * k, b.w * k, b.h * k, 0, 0, b.w, b.h);
    return c.toDataURL('image/png').split(',')[1];
  }, picture, nameText);
}

// The music and the effects of the screens on the way were played from their Ogg files, none
// refused, on a sound device that runs.
function checkSounds(lines, state) {
  const played = lines.filter((l) => /play:\/assets\/res\/sound\/[a-z_0-9]+\.ogg$/.test(l));
  const refused = lines.filter((l) => /audio: /.test(l));
  if (refused.length) fail('the page refused sounds: ' + refused.join('; '));
  if (state !== 'running') fail('the page\'s sound is ' + state + ', not running');
  if (!played.some((l) => /bgm_/.test(l)) || !played.some((l) => /se_/.test(l))) fail('no music and effect played: ' + played.join('; '));
  console.log('sounds played:', played.length);
}

async function main() {
  const {server, base} = await serveGame(process.argv.slice(2));
  const browser = await launchChromium();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-letters-'));
  try {
    const letter = typingLetter();
    const name = letter + emoji;
    const page = await phonePage(browser);
    const asked = [];
    page.on('request', (r) => asked.push(r.url()));
    let ready, failed;
    const shown = new Promise((resolve, reject) => { ready = resolve; failed = reject; });
    await page.exposeFunction('tmitterShot', (shot) => { if (shot === 'ready.png') ready(); });
    const lines = [];
    page.on('console', (m) => {
      lines.push(m.text());
      if (/^script exit [1-9]/.test(m.text())) failed(new Error('the live script failed'));
    });
    const query = new URLSearchParams({script: '/tests/web/scripts/phone_profile.tms', story: '/tests/fixtures/story/screens.plist',
                                       clock: '1767226300', seed: '7', live: '1', save: 'letters-' + process.pid});
    await page.goto(base + '?' + query.toString());
    await shown;
    await atRest(page);
    if (needs(asked).length) fail('fetched before a box was opened: ' + needs(asked).join(', '));

    await touchBox(page);
    await pause(1000);
    const typing = needs(asked);
    const weight = typing.length && typing[0].replace(/need-typing-(\w+)-.*/, '$1');
    if (!typing.length || !typing.every((n) => n.startsWith(`need-typing-${weight}-`)))
      fail('the box opened fetched ' + JSON.stringify(typing) + ', not the typing set of one weight');
    console.log('the box opened fetched', typing.join(' '));

    const cdp = await page.createCDPSession();
    await cdp.send('Input.insertText', {text: name});
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('tmitter-keyboard')).display === 'none',
                               {timeout: 30000}).catch(() => fail('the name was not confirmed'));
    const emojiParts = needs(asked).filter((n) => n.startsWith('need-emoji-'));
    if (emojiParts.length !== 1) fail('the emoji typed fetched ' + JSON.stringify(emojiParts) + ', not the one part that has it');
    const web = await atRest(page);

    // The box opened on the default name, selected: the name typed takes its place.
    const [want, got] = [await cutBox(page, desktopPicture(dir, name)), await cutBox(page, web)];
    fs.mkdirSync(path.join(dir, 'a'));
    fs.mkdirSync(path.join(dir, 'b'));
    fs.writeFileSync(path.join(dir, 'a/box.png'), Buffer.from(want, 'base64'));
    fs.writeFileSync(path.join(dir, 'b/box.png'), Buffer.from(got, 'base64'));
    execFileSync('node', [path.join(root, 'tests/web/compare.mjs'), path.join(dir, 'a'), path.join(dir, 'b'), 'box.png'],
                 {stdio: 'inherit'});
    checkSounds(lines, await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state));
    console.log('letters: all checks passed');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
