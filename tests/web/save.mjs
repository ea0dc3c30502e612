// The save in the browser, tried as the player and a stranger's link would try it:
//
//   links      a script from data:, from another origin, or onto the player's own save does not
//              run and leaves the save as it was; the page's own script on a named save runs
//   two tabs   the second says the game is open elsewhere and takes it over at a tap; the first
//              says so, and the pick it made is in the save the second plays; a tab on another
//              save, closed meanwhile, touched none of it
//   refused    writes refused (as a full quota), then allowed: the player was told both, and the
//              pick made meanwhile is kept
//   start      storage refused, and a private window: the start-up notice says so
//   killed     the browser killed once the pick's own write has ended: the next browser finds the pick
//   damaged    a save that lived in its log, the log junk or cut: set aside, offered as a download,
//              the game begun anew; the same save with a sound log comes back whole
//   queue      a write asked for while one runs gets a write of its own, after it
//   notices    a tap on a notice brings the tab on that save to the front, or opens one on it
//
//   node save.mjs [--game DIR] [links|tabs|refused|start|damaged|queue|notices|killed …]  (all when none is named)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {launchChromium, serve} from './browser.mjs';
import {fail, serveGame} from './game_page.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const story = '/tests/fixtures/story/reply.plist';
let saves = 0;
const saveName = (what) => `${what}-${process.pid}-${++saves}`;

// A page of the game: its console kept (and echoed), "script exit N" and each shot as events.
async function openPage(context, url, {before = null, arg} = {}) {
  const page = await context.newPage();
  page.setDefaultTimeout(300000);
  await page.setViewport({width: 640, height: 1136});
  const log = [];
  const waiters = [];
  const seen = (text) => {
    log.push(text);
    for (const w of waiters.slice()) if (w.test(text)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(text); }
  };
  page.on('console', (m) => { seen(m.text()); if (!m.text().startsWith('INFO')) process.stderr.write(m.text() + '\n'); });
  page.on('pageerror', (e) => seen('page error: ' + e.message));
  await page.exposeFunction('tmitterShot', (name) => seen('shot ' + name));
  if (before) await page.evaluateOnNewDocument(before, arg);
  // Resolves with the first console line (from now or before) that matches.
  page.line = (pattern) => {
    const test = (t) => pattern.test(t);
    const earlier = log.find(test);
    if (earlier) return Promise.resolve(earlier);
    return new Promise((resolve) => waiters.push({test, resolve}));
  };
  page.said = (pattern) => log.some((t) => pattern.test(t));
  page.exit = () => page.line(/^script exit \d$/).then((t) => Number(t.slice(-1)));
  await page.goto(url);
  return page;
}

function gameUrl(base, params) { return base + '?' + new URLSearchParams(params).toString(); }
function scripted(base, script, save, more = {}) {
  return gameUrl(base, {script: '/tests/web/scripts/' + script, story, clock: '1767225600', seed: '7', save, ...more});
}

// The bytes of a save's file as the browser holds them, as text (null: not there). Opened at
// whatever version the page made, and closed at once, so as never to stand in the page's way.
function stored(key) {
  return new Promise((resolve) => {
    const open = indexedDB.open('/save');
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return resolve(null); }
      const request = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get(key);
      request.onsuccess = () => { db.close(); resolve(request.result ? new TextDecoder('latin1').decode(request.result.contents) : null); };
      request.onerror = () => { db.close(); resolve(null); };
    };
    open.onerror = () => resolve(null);
  });
}
const storedText = (page, file) => page.evaluate(stored, file);

async function panelText(page) {
  await page.waitForSelector('.tm-save-panel');
  return page.$$eval('.tm-save-panel', (all) => all.map((p) => p.textContent).join('\n'));
}

// ---- links

async function checkLinks(browser, base, stranger) {
  const context = await browser.createBrowserContext();
  const own = '/tests/web/scripts/pwned.tms';
  const refused = [
    ['a data: script on the player\'s save', {script: 'data:,set%20text%20user_name%20PWNED'}, 'game'],
    ['a blob: script', {script: 'blob:' + new URL(base).origin + '/1c6b', save: saveName('blob')}],
    ['another origin\'s script on a named save', {script: stranger + own, save: saveName('stranger')}],
    ['the page\'s own script on the player\'s save', {script: own}, 'game'],
    ['the page\'s own script on a save named "game"', {script: own, save: 'game'}, 'game'],
    ['another origin\'s story', {script: own, save: saveName('story'), story: stranger + story}],
    ['another origin\'s services', {script: own, save: saveName('services'), services: stranger + '/services.conf'}],
  ];
  for (const [what, params, save = params.save] of refused) {
    const page = await openPage(context, gameUrl(base, params));
    await page.line(/^script refused: /);
    // The game as the player has it, on its save: kept at its first flush, with no PWNED in it.
    const file = `/save/${save}/save.db`;
    await page.waitForFunction(`(${stored})(${JSON.stringify(file)}).then((t) => t !== null)`, {polling: 200});
    if ((await storedText(page, file)).includes('PWNED')) fail(what + ': the script ran');
    if (page.said(/^script exit/)) fail(what + ': a script ran');
    await page.close();
  }
  const save = saveName('own');
  const page = await openPage(context, gameUrl(base, {script: own, save}));
  if ((await page.exit()) !== 0) fail('the page\'s own script on a named save did not play');
  if (!(await storedText(page, `/save/${save}/save.db`)).includes('PWNED')) fail('the page\'s own script left nothing');
  await context.close();
  console.log(`save: ${refused.length} strangers' links refused, the page's own played`);
}

// ---- two tabs on one save

async function checkTwoTabs(browser, base) {
  const context = await browser.createBrowserContext();
  const save = saveName('tabs');
  // A tab on another save, open from before the pick and writing after it, then closed: it
  // leaves this save's files alone.
  const other = await openPage(context, gameUrl(base, {save: saveName('other')}));
  await other.waitForFunction(() => window.tmitterFirstFrame !== undefined);
  const first = await openPage(context, scripted(base, 'save_pick.tms', save, {live: '1'}));
  await first.line(/^shot picked\.png$/);
  await other.evaluate(() => TmSave.persist());
  await other.close();
  const second = await openPage(context, scripted(base, 'save_kept.tms', save));
  if (!(await panelText(second)).includes('遊戲已在另一個分頁開啟')) fail('the second tab did not say the game is open elsewhere');
  if (second.said(/^script exit/)) fail('the second tab played while the first held the save');
  const [take] = await second.$$('.tm-save-panel button');
  await take.click();
  if ((await second.exit()) !== 0) fail('the second tab, taking over, did not find the first one\'s pick');
  if (!(await panelText(first)).includes('遊戲已在另一個分頁繼續')) fail('the first tab did not say it was taken over');
  await first.line(/^save: taken over by another tab$/);
  await context.close();
  console.log('save: a second tab takes the save over, the first says so, the pick is kept');
}

// ---- writes refused, then allowed

// Runs in the page before its scripts: writes fail as on a full quota while tmRefuse is set.
function refuseWrites() {
  window.tmRefuse = true;
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.tmRefuse) throw new DOMException('the quota is exceeded (a test\'s fault)', 'QuotaExceededError');
    return put.apply(this, args);
  };
}

async function checkRefusedWrites(browser, base) {
  const context = await browser.createBrowserContext();
  const save = saveName('quota');
  const page = await openPage(context, scripted(base, 'save_pick.tms', save, {live: '1'}), {before: refuseWrites});
  await page.line(/notice: 目前無法把進度存進瀏覽器/);
  await page.line(/^shot picked\.png$/);
  await page.evaluate(() => { window.tmRefuse = false; });
  await page.line(/notice: 進度又能存進瀏覽器了/);
  await page.close();
  const again = await openPage(context, scripted(base, 'save_kept.tms', save));
  if ((await again.exit()) !== 0) fail('the pick made while writes were refused was not kept once they were allowed');
  await context.close();
  console.log('save: writes refused and allowed again: told both times, the pick kept');
}

// ---- the start: storage refused, a private window

function refuseStorage() {
  IDBFactory.prototype.open = () => { throw new DOMException('storage refused (a test\'s fault)', 'SecurityError'); };
}

function privateWindow() {
  Object.defineProperty(navigator, 'storage', {value: {persist: async () => false, persisted: async () => false,
                                                       estimate: async () => ({quota: 100 * 1024 * 1024, usage: 0})}});
}

async function checkStartNotices(browser, base) {
  const context = await browser.createBrowserContext();
  for (const [what, before, words] of [['storage refused', refuseStorage, /notice: 這個瀏覽器不讓本頁儲存資料/],
                                       ['a private window', privateWindow, /notice: 這似乎是私密瀏覽視窗/]]) {
    const page = await openPage(context, gameUrl(base, {save: saveName('start')}), {before});
    await page.line(words);
    await page.close();
    console.log('save: the start says so: ' + what);
  }
  await context.close();
}

// ---- the browser killed after a pick

async function checkKilled(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-chromium-'));
  const save = saveName('killed');
  try {
    const browser = await launchChromium({profile});
    const page = await openPage(browser, scripted(base, 'save_pick.tms', save, {live: '1'}));
    await page.line(/^shot picked\.png$/);
    // The pick's flush asked for a write at once; once it has ended (however slow the machine),
    // nothing but that write stands between the pick and the kill: no tick, no hide, no close.
    await new Promise((r) => setTimeout(r, 500));
    await page.waitForFunction(() => window.TmSave.settled(), {timeout: 60000});
    browser.process().kill('SIGKILL');
    await new Promise((r) => browser.process().once('exit', r));
    const next = await launchChromium({profile});
    try {
      const again = await openPage(next, scripted(base, 'save_kept.tms', save));
      if ((await again.exit()) !== 0) fail('the pick, written before the browser was killed, is gone');
    } finally {
      await next.close();
    }
  } finally {
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log('save: a pick written at once survives the browser killed');
}

// ---- a save that lived in its log

// The save as earlier builds left it in the browser: every value in the log, the main file one
// page. Made with Python's SQLite, the process leaving without closing (as a page does).
function saveInItsLog(dir) {
  execFileSync('python3', ['-c', `
import os, sqlite3
db = sqlite3.connect(os.path.join(${JSON.stringify(dir)}, 'save.db'), isolation_level=None)
db.execute('PRAGMA journal_mode=WAL')
db.executescript('''BEGIN; CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);
  PRAGMA user_version=1; PRAGMA application_id=1416456564; COMMIT;''')
for key, kind, value in [('user_name', 3, 'ほむら'), ('show_opening', 0, 1), ('user_id', 3, 'homura')]:
    db.execute('INSERT INTO kv VALUES(?, ?, ?)', (key, kind, value))
os._exit(0)`]);
  return {main: fs.readFileSync(path.join(dir, 'save.db')), log: fs.readFileSync(path.join(dir, 'save.db-wal'))};
}

// Runs in the page before its scripts: the save's files put in place once the browser's copy is
// read and before the game opens it.
function plant({dir, files}) {
  let module;
  Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set(m) {
    if (m && !m.tmPlanted) {
      const start = m.onRuntimeInitialized;
      m.tmPlanted = true;
      m.onRuntimeInitialized = function () {
        for (const [name, bytes] of Object.entries(files)) FS.writeFile(dir + '/' + name, new Uint8Array(bytes));
        return start.apply(this, arguments);
      };
    }
    module = m;
  }});
}

async function checkDamagedLog(browser, base) {
  const made = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-log-'));
  const {main, log} = saveInItsLog(made);
  fs.rmSync(made, {recursive: true, force: true});
  const cases = [
    ['a sound log', log, 'save_named.tms', false],
    ['a junk log', Buffer.alloc(log.length, 'j'), 'save_fresh.tms', true],
    ['a cut log', log.subarray(0, log.length - 100), 'save_fresh.tms', true],
  ];
  const context = await browser.createBrowserContext();
  for (const [what, wal, script, damaged] of cases) {
    const save = saveName('log');
    const files = {'save.db': [...main], 'save.db-wal': [...wal]};
    // Three copies set aside before: with this start's, the oldest goes.
    const before = ['20250101', '20250102', '20250103'].map((day) => `save.db.broken-${day}-000000`);
    if (damaged) for (const name of before) files[name] = [...Buffer.from('an old copy')];
    const page = await openPage(context, scripted(base, script, save), {before: plant, arg: {dir: '/save/' + save, files}});
    if ((await page.exit()) !== 0) fail(what + ': the game did not start as it should');
    if (page.said(/save: cannot be used, 檔案已損壞/) !== damaged) fail(what + (damaged ? ': not set aside' : ': set aside'));
    if (damaged) {
      if (!page.said(/notice: 存檔無法使用.*下載舊存檔/)) fail(what + ': the notice does not offer the download');
      const link = await page.$eval('.tm-save-panel a[download]', (a) => ({text: a.textContent, name: a.download, href: a.href}));
      if (link.text !== '下載舊存檔' || !link.name.startsWith('tmitter-save.db.broken-') || !link.href.startsWith('blob:'))
        fail(what + ': no download of the old save: ' + JSON.stringify(link));
      const left = (await page.evaluate((d) => FS.readdir(d), '/save/' + save)).filter((f) => f.startsWith('save.db.broken-'));
      const sets = new Set(left.map((f) => f.replace(/-(wal|journal)$/, '')));
      if (sets.size !== 3 || sets.has(before[0])) fail(what + ': the set-aside copies left are ' + left.join(' '));
      await page.waitForFunction(`(${stored})(${JSON.stringify(`/save/${save}/${before[0]}`)}).then((t) => t === null)`, {polling: 200});
    }
    await page.close();
    console.log('save: ' + what + (damaged ? ': set aside, offered as a download, a new game' : ': the save comes back whole'));
  }
  await context.close();
}

// ---- one write at a time

// A write asked for while one runs is not folded into it: its promise ends with a write begun
// after the call, which holds the file as it was then.
async function checkQueue(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, gameUrl(base, {save: saveName('queue')}));
  await page.waitForFunction(() => window.tmitterFirstFrame !== undefined);
  await page.evaluate(`window.tmStored = ${stored}`);
  const {kept, committed} = await page.evaluate(async () => {
    let committed = 0;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      const tx = transaction.call(this, names, mode, ...rest);
      if (mode === 'readwrite') tx.addEventListener('complete', () => ++committed);
      return tx;
    };
    const file = '/save/' + TmSave.name + '/probe';
    FS.writeFile(file, 'first');
    const first = TmSave.persist();
    FS.writeFile(file, 'second');
    await TmSave.persist();
    const done = committed;
    await first;
    return {kept: await window.tmStored(file), committed: done};
  });
  if (committed < 2) fail(`the second write's promise ended after ${committed} write(s) had ended, not two`);
  if (kept !== 'second') fail('a write asked for while another ran left ' + JSON.stringify(kept));
  await context.close();
  console.log('save: a write asked for while another runs is written after it');
}

// ---- a tap on a notice

async function checkNoticeTap(browser, base) {
  const context = await browser.createBrowserContext();
  const saves = [saveName('notice'), saveName('notice')];
  const pages = [];
  for (const save of saves) {
    const page = await openPage(context, gameUrl(base, {save}));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});
    pages.push(page);
  }
  const target = await context.waitForTarget((t) => t.type() === 'service_worker');
  const worker = await target.worker();
  const tap = (save) => worker.evaluate(async (s) => {
    const done = [];
    WindowClient.prototype.focus = function () { done.push('focus ' + this.url); return Promise.resolve(this); };
    self.clients.openWindow = async (url) => { done.push('open ' + url); return null; };
    let waited;
    noticeTapped({notification: {data: {save: s}, close() {}}, waitUntil(p) { waited = p; }});
    await waited;
    return done;
  }, save);
  const second = await tap(saves[1]);
  if (second.length !== 1 || second[0] !== 'focus ' + gameUrl(base, {save: saves[1]})) fail('a tap on the second save\'s notice: ' + second);
  const none = saveName('notice');
  const elsewhere = await tap(none);
  if (elsewhere.length !== 1 || elsewhere[0] !== 'open ' + new URL('./', base).href + '?save=' + none) fail('a tap on a notice of a save with no tab: ' + elsewhere);
  await context.close();
  console.log('save: a tap on a notice brings the tab on its save to the front, or opens one');
}

async function main() {
  const args = process.argv.slice(2);
  const {server, base} = await serveGame(args);
  const only = args.filter((a, i) => !a.startsWith('--') && args[i - 1] !== '--game');
  const run = (name, check) => (only.length === 0 || only.includes(name) ? check() : null);
  // Another origin, answering anyone: what a stranger's link would point at.
  const stranger = await serve({'/': root}, {}, {more: {'Access-Control-Allow-Origin': '*'}});
  const browser = await launchChromium();
  try {
    await run('links', () => checkLinks(browser, base, `http://127.0.0.1:${stranger.port}`));
    await run('tabs', () => checkTwoTabs(browser, base));
    await run('refused', () => checkRefusedWrites(browser, base));
    await run('start', () => checkStartNotices(browser, base));
    await run('damaged', () => checkDamagedLog(browser, base));
    await run('queue', () => checkQueue(browser, base));
    await run('notices', () => checkNoticeTap(browser, base));
  } finally {
    await browser.close();
  }
  try {
    await run('killed', () => checkKilled(base));
  } finally {
    server.close();
    stranger.close();
  }
  console.log('save: all checks passed');
}

main().then(() => process.exit(0), (e) => { console.error(e.stack || e.message); process.exit(1); });
