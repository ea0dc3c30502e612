// The page's service worker: the game's files from its own cache first, so that the game starts
// and plays with no network once it has been loaded. Each build names its cache after a digest of
// its files; a new build fills a new cache whole (or not at all, and tries again at the next
// start), and the old ones go once it takes over. The page registers it after the game's first
// frame: it fills its cache from the browser's HTTP cache, where the page's own downloads are, so
// nothing is downloaded twice. It keeps only whole, right answers, each file checked against the
// size and digest the build wrote, and a cached file found wrong is fetched again and kept anew.
// The packs the game fetches on need are kept as they come. The save lives in IndexedDB, which
// this worker never touches.
'use strict';
const version = 'tmitter-@TM_WEB_VERSION@';
const files = [@TM_WEB_FILES@];
const checks = {
  @TM_WEB_CHECKS@
};
const types = {html: 'text/html', js: 'text/javascript', wasm: 'application/wasm', png: 'image/png',
               webmanifest: 'application/manifest+json'};
const typeOf = (name) => types[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream';

async function sha256(bytes) {
  const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
}

// A pack the game fetches only on need is kept once it has come; its name carries the first hex
// digits of its digest (packs/need-emoji-1.3f2a9c1d.pack).
const needPack = /^packs\/.+\.([0-9a-f]{8})\.pack$/;
const expected = (name) => checks[name] || [null, needPack.exec(name)[1]];  // [size or null, digest or its start]

// The file as this build made it, from `answer`, or null.
async function whole(name, answer, digest) {
  if (!answer || answer.status !== 200) return null;
  if (/^text\/html/.test(answer.headers.get('Content-Type') || '') && !name.endsWith('.html')) return null;
  const [size, sum] = expected(name);
  const bytes = await answer.arrayBuffer().catch(() => null);
  if (!bytes || (size !== null && bytes.byteLength !== size)) return null;
  if (digest && !(await sha256(bytes)).startsWith(sum)) return null;
  // The server's own headers (the isolation headers a page with threads needs among them), for the
  // bytes as they are now: decoded, of this size.
  const headers = new Headers(answer.headers);
  for (const gone of ['Content-Encoding', 'Content-Length', 'Content-Range', 'Transfer-Encoding']) headers.delete(gone);
  headers.set('Content-Type', typeOf(name));
  headers.set('Content-Length', String(bytes.byteLength));
  return new Response(bytes, {headers});
}

// The browser's HTTP cache first (what the page fetched; the page itself under the address it was
// opened by), then the server, each answer checked.
async function fetchWhole(name) {
  const opened = (await self.clients.matchAll({type: 'window', includeUncontrolled: true}))
    .map((c) => c.url).filter((url) => cached(new URL(url)) === name);
  for (const url of opened) {
    const answer = await fetch(url, {cache: 'only-if-cached', mode: 'same-origin'}).catch(() => null);
    const good = await whole(name, answer, true);
    if (good) return good;
  }
  for (const cache of ['force-cache', 'no-cache']) {
    const answer = await fetch(name, {cache}).catch(() => null);
    const good = await whole(name, answer, true);
    if (good) return good;
  }
  throw new Error(name + ': no whole, right copy');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const kept = await Promise.all(files.map(async (name) => [name, await fetchWhole(name)]));
    const cache = await caches.open(version);
    await Promise.all(kept.map(([name, answer]) => cache.put(name, answer)));
    await self.skipWaiting();
  })().catch(async (error) => {
    await caches.delete(version);  // nothing half filled stays behind
    throw error;
  }));
});

// The old caches go once this build's is whole. The open pages are taken over without holding the
// activation on it, so that a load meanwhile never waits for the worker.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tmitter-') && n !== version).map((n) => caches.delete(n)))));
  self.clients.claim();
});

// Only the game's own files come from the cache; a scripted play's script and story, and the ad
// configuration, go to the network as ever.
const scope = new URL(self.registration.scope);
function cached(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return files.includes(name) || needPack.test(name) ? name : null;
}

// A cached file is checked as cheaply as it can be on every answer (status, type, size; a need
// pack, small, by its digest); a wrong one is fetched again, checked whole and kept in its place.
async function answer(name, request) {
  const cache = await caches.open(version);
  const hit = await cache.match(name);
  if (hit && hit.status === 200 && (hit.headers.get('Content-Type') || '') === typeOf(name)) {
    if (!checks[name]) {
      const good = await whole(name, hit, true);
      if (good) return good;
    } else {
      const body = await hit.blob().catch(() => null);
      if (body && body.size === checks[name][0]) return new Response(body, {headers: hit.headers});
    }
  }
  if (hit) console.error('offline: the cached ' + name + ' is damaged; fetched again');
  const fresh = await fetch(request.mode === 'navigate' ? name : request, {cache: 'no-cache'});
  const good = await whole(name, fresh.clone(), true);
  if (good) await cache.put(name, good.clone());
  return good || fresh;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = cached(new URL(event.request.url));
  if (!name) return;
  event.respondWith(answer(name, event.request));
});

// A tap on one of the game's notices brings the tab playing that save to the front, or opens the
// game on it: a second tab on the same save would only be told the game is open elsewhere.
function saveOf(url) {
  return (new URL(url).searchParams.get('save') || 'game').replace(/[^A-Za-z0-9_.-]/g, '_');
}
function noticeTapped(event) {
  event.notification.close();
  const save = (event.notification.data && event.notification.data.save) || 'game';
  event.waitUntil(self.clients.matchAll({type: 'window', includeUncontrolled: true}).then((pages) => {
    const page = pages.find((p) => 'focus' in p && p.url.startsWith(scope.href) && saveOf(p.url) === save);
    if (page) return page.focus();
    return self.clients.openWindow(save === 'game' ? scope.href : scope.href + '?save=' + encodeURIComponent(save));
  }));
}
self.addEventListener('notificationclick', noticeTapped);
