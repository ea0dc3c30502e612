// The browser build's figures for bench/run, in Google Benchmark's JSON form (report_targets
// reads it): the bytes the page loads before its first frame as gzip would send them, the time
// from navigation to the first frame against the desktop game's headless start, and ten minutes of
// game time with seven followers waiting (bench/web/waiting.tms) in the page against natively.
//
//   node bench/web/measure.mjs NATIVE_TMITTER OUT.json
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {spawnSync} from 'node:child_process';
import {serve, launchChromium} from '../../tests/web/browser.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const game = path.join(root, 'build-web');
const repetitions = 3;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

function withTen(minutes) {
  const file = path.join(os.tmpdir(), `tmitter-waiting-${minutes}.tms`);
  const base = fs.readFileSync(path.join(root, 'bench/web/waiting.tms'), 'utf8');
  fs.writeFileSync(file, base + (minutes ? 'wait 600\n' : ''));
  return file;
}

function nativeSeconds(tmitter, script) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-bench-'));
  const started = process.hrtime.bigint();
  const r = spawnSync(tmitter, ['--headless', '--data-dir', data, '--clock', '1767225600', '--seed', '7',
                                '--script', script],
                      {env: {...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy',
                             TMITTER_AD_CONFIG_URL: ''}});
  const seconds = Number(process.hrtime.bigint() - started) * 1e-9;
  fs.rmSync(data, {recursive: true, force: true});
  if (r.status !== 0) throw new Error(`${script}: native exit ${r.status}`);
  return seconds;
}

// Navigation to the first frame of the game alone (no script), and the bytes loaded until then.
async function firstFrame(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 1136});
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

async function pageSeconds(browser, base, script) {
  const page = await browser.newPage();
  const ended = new Promise((resolve) => page.on('console', (m) => {
    const exit = /^script exit (\d)$/.exec(m.text());
    if (exit) resolve(Number(exit[1]));
  }));
  const query = new URLSearchParams({script: '/tmp/' + path.basename(script), clock: '1767225600', seed: '7',
                                     save: 'bench-' + Date.now()});
  const started = Date.now();
  await page.goto(base + '?' + query, {timeout: 300000});
  const status = await ended;
  const seconds = (Date.now() - started) / 1000;
  await page.close();
  if (status !== 0) throw new Error(`${script}: page exit ${status}`);
  return seconds;
}

async function main() {
  const [tmitter, out] = process.argv.slice(2);
  const server = await serve({'/game/': game, '/tmp/': os.tmpdir(), '/': game});
  const base = `http://127.0.0.1:${server.port}/game/index.html`;
  const browser = await launchChromium();
  const rows = [];
  const row = (name, fields) => rows.push({name, run_name: name, run_type: 'iteration', iterations: 1,
                                           real_time: 0, cpu_time: 0, time_unit: 's', ...fields});
  try {
    const [short, long] = [withTen(0), withTen(10)];
    for (let i = 0; i < repetitions; ++i) {
      const f = await firstFrame(browser, base);
      row('web_first_frame', {real_time: f.seconds, gzip_MB: f.gzipMB});
      row('native_start', {real_time: nativeSeconds(tmitter, short)});
      row('web_ten_minutes', {real_time: await pageSeconds(browser, base, long) - await pageSeconds(browser, base, short)});
      row('native_ten_minutes', {real_time: nativeSeconds(tmitter, long) - nativeSeconds(tmitter, short)});
    }
  } finally {
    await browser.close();
    server.close();
  }
  fs.writeFileSync(out, JSON.stringify({context: {}, benchmarks: rows}, null, 1));
  for (const n of ['web_first_frame', 'native_start', 'web_ten_minutes', 'native_ten_minutes'])
    console.error(`${n}: ${median(rows.filter((r) => r.name === n).map((r) => r.real_time)).toFixed(3)} s`);
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(2); });
