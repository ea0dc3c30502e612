// The browser build's figures for bench/run, in Google Benchmark's JSON form (report_targets
// reads it): the bytes the page loads before its first frame as gzip would send them, the time
// from navigation to the first frame against the desktop game's headless start, and the
// once-per-second tick with seven followers waiting (bench/web/waiting.tms, then the script line
// time-ticks) in WebAssembly against natively; the processor time of a visible page at rest on the
// timeline (every process of the browser, against 10 s of the wall clock, as the desktop window's
// window_rest), and the first frame on an emulated phone. And a phone player's first minute: a new
// player on an emulated phone, the processor slowed 4×, a fresh profile, the game served by the
// README's nginx through one shaped link (tests/web/link.mjs) that the page and its service worker
// share: what is sent before the first frame and in the whole first visit, how soon the page's own
// picture and the game's first frame show at 1.6 Mbps / 150 ms and 9 Mbps / 20 ms, what is fetched
// twice, and the second visit with the network gone and with a network that never answers.
//
//   node bench/web/measure.mjs NATIVE_TMITTER OUT.json
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {spawnSync} from 'node:child_process';
import {serve, launchChromium} from '../../tests/web/browser.mjs';
import {phone as phoneScreen, phoneAgent} from '../../tests/web/game_page.mjs';
import {openLink} from '../../tests/web/link.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const game = path.join(root, 'build-web');
const repetitions = 3;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const ticks = 600;
const tickLine = /^time-ticks ticks=\d+ waiting=(\d+) us_per_tick=([\d.]+)$/m;

function tickScript() {
  const file = path.join(os.tmpdir(), 'tmitter-waiting.tms');
  const base = fs.readFileSync(path.join(root, 'bench/web/waiting.tms'), 'utf8');
  fs.writeFileSync(file, base + `time-ticks ${ticks}\n`);
  return file;
}

// One tick's mean time in microseconds, from the time-ticks line the run printed.
function usPerTick(output, where) {
  const m = tickLine.exec(output);
  if (!m || m[1] !== '7') throw new Error(`${where}: no time-ticks line with seven followers waiting`);
  return Number(m[2]);
}

function runNative(tmitter, script) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-bench-'));
  const started = process.hrtime.bigint();
  const r = spawnSync(tmitter, ['--headless', '--data-dir', data, '--clock', '1767225600', '--seed', '7',
                                '--script', script],
                      {env: {...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy',
                             TMITTER_AD_CONFIG_URL: ''}});
  const seconds = Number(process.hrtime.bigint() - started) * 1e-9;
  fs.rmSync(data, {recursive: true, force: true});
  if (r.status !== 0) throw new Error(`${script}: native exit ${r.status}`);
  return {seconds, output: String(r.stdout)};
}

// Navigation to the first frame of the game alone (no script), and the bytes loaded until then.
async function firstFrame(browser, base, device) {
  const page = await browser.newPage();
  await page.setViewport(device || {width: 640, height: 1136});
  const files = new Set();
  page.on('response', (r) => files.add(new URL(r.url()).pathname));
  await page.goto(base + '?save=bench-' + Date.now(), {timeout: 300000});
  await page.waitForFunction('window.tmitterFirstFrame !== undefined', {timeout: 300000});
  const ms = await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())))));
  await page.close();
  let gzip = 0;
  for (const f of files) {
    const file = path.join(game, f.replace(/^\/game\//, ''));
    if (fs.existsSync(file) && fs.statSync(file).isFile()) gzip += zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
  }
  return {seconds: ms / 1000, gzipMB: gzip / 1e6};
}

const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// Processor seconds so far of the browser and every process under it.
function treeCpuSeconds(pid) {
  const parents = new Map(), cpu = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(f[1]));
      cpu.set(Number(name), Number(f[11]) + Number(f[12]));
    } catch { /* gone meanwhile */ }
  }
  const inTree = (p) => { for (let q = p; q > 1; q = parents.get(q)) if (q === pid) return true; return false; };
  let ticks = 0;
  for (const [p, t] of cpu) if (inTree(p)) ticks += t;
  return ticks / 100;  // USER_HZ
}

// The phone test's timeline, after the lines of `before` (bench/web/quiet.tms: the sound off).
function restScript(before) {
  const file = path.join(os.tmpdir(), `tmitter-rest-${before ? 'quiet' : 'sound'}.tms`);
  const feed = fs.readFileSync(path.join(root, 'tests/web/scripts/phone_feed.tms'), 'utf8');
  fs.writeFileSync(file, (before ? fs.readFileSync(path.join(root, before), 'utf8') : '') + feed);
  return '/tmp/' + path.basename(file);
}

// A visible page brought to the timeline by a live script, then 10 s at rest.
async function atRest(browser, base, script) {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 1136});
  const ready = new Promise((resolve) => page.exposeFunction('tmitterShot', (name) => { if (name === 'ready.png') resolve(); }));
  const query = new URLSearchParams({script, story: '/repo/tests/fixtures/story/screens.plist',
                                     clock: '1767226300', seed: '7', live: '1', save: 'bench-rest-' + Date.now()});
  await page.goto(base + '?' + query, {timeout: 300000});
  await ready;
  await page.keyboard.press('Shift');  // the player's first touch of the page, which lets it sound
  await new Promise((r) => setTimeout(r, 2000));  // the last move of the list settles
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const pid = browser.process().pid;
  const [cpu0, task0, wall0] = [treeCpuSeconds(pid), await task(), performance.now()];
  await new Promise((r) => setTimeout(r, 10000));
  const [cpu1, task1, wall1] = [treeCpuSeconds(pid), await task(), performance.now()];
  await page.close();
  return {cpu_seconds: cpu1 - cpu0, task_seconds: task1 - task0, wall_seconds: (wall1 - wall0) / 1000};
}

async function pageTick(browser, base, script) {
  const page = await browser.newPage();
  let output = '';
  const ended = new Promise((resolve) => page.on('console', (m) => {
    output += m.text() + '\n';
    const exit = /^script exit (\d)$/.exec(m.text());
    if (exit) resolve(Number(exit[1]));
  }));
  const query = new URLSearchParams({script: '/tmp/' + path.basename(script), clock: '1767225600', seed: '7',
                                     save: 'bench-' + Date.now()});
  await page.goto(base + '?' + query, {timeout: 300000});
  const status = await ended;
  await page.close();
  if (status !== 0) throw new Error(`${script}: page exit ${status}`);
  return usPerTick(output, 'page');
}

// ---- the phone player's first minute

const shapes = {slow: {bytesPerSecond: 1.6e6 / 8, rttMs: 150}, fast: {bytesPerSecond: 9e6 / 8, rttMs: 20}};
const quietMs = 3000;  // a first visit is over once the link has carried nothing for this long

async function slowPhonePage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(300000);
  await page.emulate({viewport: phoneScreen, userAgent: phoneAgent});
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  return page;
}

// Seconds from navigation to the game's first frame, and to the page's first paint (its own picture).
async function startOf(page, url) {
  await page.goto(url, {timeout: 300000});
  await page.waitForFunction('window.tmitterFirstFrame !== undefined', {timeout: 300000, polling: 50});
  return page.evaluate(() => ({first_frame: window.tmitterFirstFrame / 1000,
    cover: (performance.getEntriesByName('first-contentful-paint')[0] || {startTime: NaN}).startTime / 1000}));
}

// A new player's first visit on a link of that shape, in a browser of its own.
async function firstVisit(server, shape) {
  const link = await openLink(server.port, shapes[shape]);
  const browser = await launchChromium();
  try {
    const page = await slowPhonePage(browser);
    const asked = server.requests().length;
    const start = await startOf(page, `http://127.0.0.1:${link.port}/game/index.html?save=bench-first`);
    const firstFrameBytes = link.counted.down;
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 300000});
    for (let last = -1; last !== link.counted.down;) {
      last = link.counted.down;
      await new Promise((r) => setTimeout(r, quietMs));
    }
    // Bytes of a file sent again once it had been sent (304s send none).
    const sent = new Map();
    let twice = 0;
    for (const r of server.requests().slice(asked)) {
      if (sent.has(r.uri)) twice += r.bytes;
      else if (r.bytes > 0) sent.set(r.uri, r.bytes);
    }
    const row = {real_time: start.first_frame, cover_seconds: start.cover, first_frame_MB: firstFrameBytes / 1e6,
                 visit_MB: link.counted.down / 1e6, twice_MB: twice / 1e6};
    // The second visit, installed: with the network gone, then with one that never answers.
    const again = `http://127.0.0.1:${link.port}/game/index.html?save=bench-first`;
    link.cut();
    const gone = await startOf(page, again);
    link.mend();
    link.silent();
    const silent = await startOf(page, again);
    return {row, gone: gone.first_frame, silent: silent.first_frame};
  } finally {
    await browser.close();
    await link.close();
  }
}

async function firstMinute(row) {
  const server = await serve({'/game/': game, '/': root});
  try {
    if (!server.requests) throw new Error('no nginx: the first minute is measured as nginx serves the page');
    for (const shape of ['fast', 'slow']) {
      const visit = await firstVisit(server, shape);
      row('web_first_visit_' + shape, visit.row);
      row('web_second_visit_gone_' + shape, {real_time: visit.gone});
      row('web_second_visit_silent_' + shape, {real_time: visit.silent});
      console.error(`first visit at ${shape}: ${JSON.stringify(visit)}`);
    }
  } finally {
    server.close();
  }
}

async function main() {
  const [tmitter, out] = process.argv.slice(2);
  if (process.env.TM_WEB_FIRST_MINUTE_ONLY) {  // the phone rows alone, while working on the page's loading
    const rows = [];
    await firstMinute((name, fields) => rows.push({name, run_name: name, run_type: 'iteration', iterations: 1,
                                                   real_time: 0, cpu_time: 0, time_unit: 's', ...fields}));
    fs.writeFileSync(out, JSON.stringify({context: {}, benchmarks: rows}, null, 1));
    return;
  }
  const server = await serve({'/game/': game, '/tmp/': os.tmpdir(), '/repo/': root, '/': game});
  const base = `http://127.0.0.1:${server.port}/game/index.html`;
  const browser = await launchChromium();
  const rows = [];
  const row = (name, fields) => rows.push({name, run_name: name, run_type: 'iteration', iterations: 1,
                                           real_time: 0, cpu_time: 0, time_unit: 's', ...fields});
  try {
    const script = tickScript();
    for (let i = 0; i < repetitions; ++i) {
      const f = await firstFrame(browser, base);
      row('web_first_frame', {real_time: f.seconds, gzip_MB: f.gzipMB});
      row('native_start', {real_time: runNative(tmitter, path.join(root, 'bench/web/waiting.tms')).seconds});
      row('native_tick', {real_time: usPerTick(runNative(tmitter, script).output, 'native') * 1e-6});
      row('web_tick', {real_time: await pageTick(browser, base, script) * 1e-6});
      row('web_phone_first_frame', {real_time: (await firstFrame(browser, base, phone)).seconds});
      const rest = await atRest(browser, base, restScript('bench/web/quiet.tms'));
      row('web_rest', {real_time: rest.wall_seconds, cpu_time: rest.cpu_seconds, ...rest});
      const music = await atRest(browser, base, restScript(null));
      row('web_rest_music', {real_time: music.wall_seconds, cpu_time: music.cpu_seconds, ...music});
    }
  } finally {
    await browser.close();
    server.close();
  }
  // Left out, and said, where this machine cannot (no nginx: tests/web/run installs it).
  await firstMinute(row).catch((e) => console.error('the first-minute rows are not measured: ' + e.message));
  fs.writeFileSync(out, JSON.stringify({context: {}, benchmarks: rows}, null, 1));
  for (const r of rows.filter((x) => x.name.startsWith('web_rest')))
    console.error(`${r.name}: ${(100 * r.cpu_seconds / r.wall_seconds).toFixed(2)} % of a core (page main thread ${(100 * r.task_seconds / r.wall_seconds).toFixed(2)} %)`);
  for (const n of ['web_first_frame', 'web_phone_first_frame', 'native_start', 'web_tick', 'native_tick'])
    console.error(`${n}: ${median(rows.filter((r) => r.name === n).map((r) => r.real_time)).toPrecision(4)} s`);
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(2); });
