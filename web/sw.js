// The page's service worker: the game's files from its own cache first, so that the game starts
// and plays with no network once it has been loaded. Each build names its cache after a digest of
// its files; a new build fills a new cache, and the old ones go once it takes over. The save lives
// in IndexedDB, which this worker never touches.
'use strict';
const version = 'tmitter-@TM_WEB_VERSION@';
const files = [@TM_WEB_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(version).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tmitter-') && n !== version).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Only the game's own files come from the cache; a scripted play's script and story, and the ad
// configuration, go to the network as ever.
const scope = new URL(self.registration.scope);
function cached(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return files.includes(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = cached(new URL(event.request.url));
  if (!name) return;
  event.respondWith(caches.open(version).then((cache) => cache.match(name))
    .then((hit) => hit || fetch(event.request)));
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
