// The follower's answer as a browser notice. The browser's notifications are stood in for by a
// recorder, the page's visibility by a switch the test turns; the game is the real page, played by
// a live script (scripts/notice_wait.tms) up to a reply whose answer is due some seconds later.
//
//   no leave is asked at the first load, it is asked at the first reply, and only once
//   hidden, in the notice hours: one notice with the follower's text; a click focuses the game
//   shown again before it is due, or due at night in the story's zone: no notice
//   where the service worker controls the page, it shows the notice
//
//   node notices.mjs [--game DIR]
import {launchChromium} from './browser.mjs';
import {serveGame} from './game_page.mjs';

const inHours = 1767225600;       // 09:00 in the story's zone
const atNight = inHours + 14 * 3600;  // 23:00 there
const dueAfter = 10000;            // ms: past the answer's due moment, whatever the page's pace

function fail(message) { throw new Error(message); }
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs in the page before its scripts: the recorder, and a visibility the test decides.
function stubs(permission) {
  const record = (entry) => window.tmRecord(JSON.stringify(entry));
  let state = permission;
  window.tmShown = [];
  class Recorded {
    constructor(title, options) {
      this.body = options.body;
      window.tmShown.push(this);
      record({call: 'new Notification', body: options.body});
    }
    close() { this.closed = true; }
    static get permission() { return state; }
    static requestPermission() {
      record({call: 'requestPermission'});
      return Promise.resolve(state);  // the player dismissed the prompt
    }
  }
  window.Notification = Recorded;
  if (window.ServiceWorkerRegistration) {
    ServiceWorkerRegistration.prototype.showNotification = function (title, options) {
      record({call: 'showNotification', body: options.body});
      return Promise.resolve();
    };
  }
  window.focus = () => record({call: 'focus'});
  let hidden = false;
  Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (hidden ? 'hidden' : 'visible')});
  Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
  window.tmSetHidden = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
}

class Run {
  constructor(context, base) { this.context = context; this.base = base; this.calls = []; }

  async open({permission, clock, script = true}) {
    this.page = await this.context.newPage();
    const page = this.page;
    page.setDefaultTimeout(300000);
    await page.setViewport({width: 640, height: 1136});
    page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
    let failed;
    this.failure = new Promise((resolve, reject) => { failed = reject; });
    this.failure.catch(() => {});
    page.on('console', (m) => {
      if (/^script exit [1-9]/.test(m.text())) failed(new Error('the live script failed: ' + m.text()));
    });
    await page.exposeFunction('tmRecord', (entry) => this.calls.push(JSON.parse(entry)));
    this.shots = {};
    await page.exposeFunction('tmitterShot', (name) => { if (this.shots[name]) this.shots[name](); });
    await page.evaluateOnNewDocument(stubs, permission);
    const save = 'notices-' + process.pid + '-' + Math.random().toString(36).slice(2);
    if (!script) return page.goto(this.base + '?save=' + save);
    const query = new URLSearchParams({script: '/tests/web/scripts/notice_wait.tms', story: '/tests/fixtures/story/reply.plist',
                                       clock: String(clock), seed: '7', live: '1', save});
    await page.goto(this.base + '?' + query.toString());
  }

  shot(name) {
    return Promise.race([new Promise((resolve) => { this.shots[name] = resolve; }), this.failure]);
  }

  count(call) { return this.calls.filter((c) => c.call === call).length; }
  notices() { return this.calls.filter((c) => c.call === 'new Notification' || c.call === 'showNotification'); }
  hidden(h) { return this.page.evaluate((x) => window.tmSetHidden(x), h); }
  async close() { await this.page.close(); }
}

// A first load asks nothing; the first reply asks once; a prompt the player dismissed is not put
// up again at the next reply. The plain page registers the service worker for what follows.
async function checkAsking(context, base) {
  const run = new Run(context, base);
  await run.open({script: false, permission: 'default'});
  await run.page.waitForFunction(() => window.tmitterFirstFrame !== undefined);
  await run.page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});
  await pause(3000);
  if (run.count('requestPermission') !== 0) fail('the first load asked for leave to show notices');
  await run.close();
  for (let reply = 1; reply <= 2; ++reply) {
    const play = new Run(context, base);
    play.calls = run.calls;
    await play.open({permission: 'default', clock: inHours});
    const loaded = play.shot('loaded.png'), waiting = play.shot('waiting.png');
    await loaded;
    if (reply === 1 && run.count('requestPermission') !== 0) fail('the game asked before the first reply');
    await waiting;
    await pause(500);
    if (run.count('requestPermission') !== 1) fail(`after reply ${reply}: asked ${run.count('requestPermission')} times, not once`);
    await play.close();
  }
  console.log('notices: asked once, at the first reply');
}

// Plays to the reply, hides the page (or not), shows it again after `showAfter` ms if given, and
// waits past the due moment: the recorded notices.
async function playHidden(context, base, {clock, showAfter = null}) {
  const run = new Run(context, base);
  await run.open({permission: 'granted', clock});
  await run.shot('waiting.png');
  await run.hidden(true);
  if (showAfter !== null) {
    await pause(showAfter);
    await run.hidden(false);
  }
  await pause(dueAfter);
  return run;
}

async function checkShown(context, base, how) {
  const run = await playHidden(context, base, {clock: inHours});
  const shown = run.notices();
  if (shown.length !== 1) fail(`hidden in the notice hours: ${shown.length} notices, not one`);
  if (shown[0].call !== how) fail(`the notice went through ${shown[0].call}, not ${how}`);
  if (shown[0].body !== 'A reply from @follower_1') fail('the notice says ' + JSON.stringify(shown[0].body));
  if (how === 'new Notification') {
    const closed = await run.page.evaluate(() => { window.tmShown[0].onclick(); return window.tmShown[0].closed === true; });
    if (run.count('focus') !== 1 || !closed) fail('a click on the notice did not focus the game and close the notice');
  }
  await run.close();
  console.log('notices: one notice while hidden, through ' + how);
}

async function checkNone(context, base, what, options) {
  const run = await playHidden(context, base, options);
  if (run.notices().length !== 0) fail(what + ': a notice was shown');
  await run.close();
  console.log('notices: none ' + what);
}

async function main() {
  const {server, base} = await serveGame();
  const browser = await launchChromium();
  try {
    // Scripted pages register no service worker: in a fresh context the page shows its own.
    const plain = await browser.createBrowserContext();
    await plain.overridePermissions(new URL(base).origin, ['notifications']);
    await checkShown(plain, base, 'new Notification');
    await checkNone(plain, base, 'when shown again before it is due', {clock: inHours, showAfter: 1000});
    await checkNone(plain, base, 'due at night', {clock: atNight});
    const installed = await browser.createBrowserContext();
    await checkAsking(installed, base);
    await installed.overridePermissions(new URL(base).origin, ['notifications']);
    await checkShown(installed, base, 'showNotification');
    console.log('notices: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
