// Compares pictures of the browser build with the desktop's headless ones, screen by screen:
//
//   node compare.mjs NATIVE_DIR WEB_DIR NAME…
//
// Both are scaled down to a quarter in Chromium (which smooths away the rasterisers' single-pixel
// differences in letter edges) and compared pixel by pixel: a pixel differs when a channel is off
// by more than `tolerance`, and a picture fails when more than `share` of its pixels differ or
// when it is missing or of another size. A shifted layout or a missing element moves far more.
import fs from 'node:fs';
import path from 'node:path';
import {launchChromium} from './browser.mjs';

const tolerance = 48;
const share = 0.02;

async function differingShare(page, a, b) {
  return page.evaluate(async (a, b, tolerance) => {
    const load = (data) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = () => reject(new Error('not a picture'));
      img.src = 'data:image/png;base64,' + data;
    });
    const [x, y] = await Promise.all([load(a), load(b)]);
    if (x.width !== y.width || x.height !== y.height) return {size: `${x.width}x${x.height} against ${y.width}x${y.height}`};
    const w = Math.max(1, Math.round(x.width / 4)), h = Math.max(1, Math.round(x.height / 4));
    const pixels = (img) => {
      const c = new OffscreenCanvas(w, h);
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(img, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const p = pixels(x), q = pixels(y);
    let differ = 0;
    for (let i = 0; i < p.length; i += 4) {
      const off = Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2]));
      if (off > tolerance) ++differ;
    }
    return {share: differ / (w * h)};
  }, a, b, tolerance);
}

async function main() {
  const [nativeDir, webDir, ...names] = process.argv.slice(2);
  if (!webDir || names.length === 0) throw new Error('usage: node compare.mjs NATIVE_DIR WEB_DIR NAME…');
  const browser = await launchChromium();
  let failed = 0;
  try {
    const page = await browser.newPage();
    for (const name of names) {
      const files = [path.join(nativeDir, name), path.join(webDir, name)];
      const missing = files.filter((f) => !fs.existsSync(f));
      let verdict;
      if (missing.length) verdict = 'missing ' + missing.join(', ');
      else {
        const [a, b] = files.map((f) => fs.readFileSync(f).toString('base64'));
        const r = await differingShare(page, a, b);
        verdict = r.size ? 'size ' + r.size
                : r.share > share ? `${(100 * r.share).toFixed(2)} % of the pixels differ`
                : null;
        if (!verdict) console.log(`picture ${name}: alike (${(100 * r.share).toFixed(2)} % differ)`);
      }
      if (verdict) { ++failed; console.log(`picture ${name}: DIFFERENT: ${verdict}`); }
    }
  } finally {
    await browser.close();
  }
  return failed ? 1 : 0;
}

main().then((s) => process.exit(s), (e) => { console.error(e.message); process.exit(2); });
