// The save in the browser: one folder per save (/save/NAME) kept in the browser's storage
// (IndexedDB, in the layout earlier builds wrote, so their saves carry over), read before the game
// starts and written whenever the game has flushed a group, at once.
//
//   one tab per save   a lock per save name (Web Locks); a second tab says the game is open
//                      elsewhere and offers to take it over; the first then keeps what it has,
//                      stops writing and says so
//   writes             one at a time, each bounded in time, answered (done, refused, aborted,
//                      no answer), retried with a growing wait, and the player told when the
//                      browser does not keep the save and when it does again; only this save's
//                      files are ever written or deleted
//   start              the player told when the browser keeps nothing (storage refused) or
//                      keeps it only for this window (a private window); a save the game had to
//                      set aside offered as a download, and only the last few set-aside copies kept
'use strict';
window.TmSave = (function () {
  const database = '/save', version = 21, files = 'FILE_DATA';  // the layout of earlier builds
  const bound = 10000;         // ms: a write or a read of the browser's storage that takes longer has failed
  const soon = 100;            // ms: a flush is kept this long after, with the flushes around it
  const keptAside = 3;         // set-aside copies kept of each save
  const privateQuota = 128 * 1024 * 1024;  // a window that grants less keeps its data only while it is open

  const words = {
    failing: '目前無法把進度存進瀏覽器（儲存空間可能已滿，或瀏覽器拒絕寫入）。\n' +
             '遊戲會繼續進行並不斷重試；在存好之前關閉分頁，尚未儲存的進度會遺失。',
    again: '進度又能存進瀏覽器了，目前為止的進度都已保存。',
    refused: '這個瀏覽器不讓本頁儲存資料（可能是私密瀏覽，或已封鎖網站資料）。\n' +
             '遊戲可以照常進行，但關閉分頁後，這次的進度不會保存。',
    private: '這似乎是私密瀏覽視窗：關閉視窗後，這次的進度會一併消失。\n要保存進度，請在一般視窗中開啟遊戲。',
    elsewhere: '遊戲已在另一個分頁開啟。同一份存檔一次只能在一個分頁進行。',
    takeOver: '在這裡繼續',
    takenOver: '遊戲已在另一個分頁繼續，這個分頁不再儲存進度。',
    reload: '在這裡繼續',
    setAside: '舊的存檔無法使用，已另外保留一份。',
    download: '下載舊存檔',
    downloadLog: '下載舊存檔的記錄檔',
    close: '關閉',
  };

  let name = 'game', dir = '/save/game';
  let db = null;            // the open database; null when the browser refused it
  let kept = {};            // path -> mtime of each of this save's files as the browser holds them
  let keeping = true;       // false once another tab has taken the save, or the browser refused storage
  let running = null, queued = null;  // the write under way, and the one asked for meanwhile
  let failing = false, lastError = '', retryIn = 1000, retryTimer = null, soonTimer = null;
  let started = false, news = [];

  // ---- the browser's storage, each request bounded

  function bounded(what, start) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(what + ': no answer within ' + bound / 1000 + ' s')), bound);
      start((v) => { clearTimeout(timer); resolve(v); }, (e) => { clearTimeout(timer); reject(e); });
    });
  }

  function open() {
    return bounded('opening the storage', (resolve, reject) => {
      const request = indexedDB.open(database, version);
      request.onupgradeneeded = () => {
        const store = request.result.objectStoreNames.contains(files) ? request.transaction.objectStore(files)
                                                                       : request.result.createObjectStore(files);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = () => {
        const opened = request.result;
        // Closed by the browser, or wanted by a newer build: opened again at the next write.
        opened.onclose = () => { if (db === opened) db = null; };
        opened.onversionchange = () => { opened.close(); if (db === opened) db = null; };
        resolve(opened);
      };
      request.onerror = (e) => { e.preventDefault(); reject(request.error || new Error('opening the storage failed')); };
    });
  }

  // One transaction over this save's entries: work(store) queues its requests; settles when the
  // browser has committed them, refused them or aborted, or after the bound (then aborted).
  function transaction(mode, work) {
    return bounded('the storage', (resolve, reject) => {
      let tx, result;
      try {
        tx = db.transaction([files], mode, {durability: 'strict'});
        result = work(tx.objectStore(files));
      } catch (e) {
        try { if (tx) tx.abort(); } catch (ignored) { /* ended already */ }
        return reject(e);
      }
      tx.oncomplete = () => resolve(result);
      tx.onabort = () => reject(tx.error || new Error('the write was aborted'));
      setTimeout(() => { try { tx.abort(); } catch (ignored) { /* ended already */ } }, bound);
    });
  }

  function range() { return IDBKeyRange.bound(dir + '/', dir + '/\uffff'); }

  // ---- the save's folder in the game's file system

  function mtime(path) { return FS.stat(path).mtime.getTime(); }

  // Every file of the save's folder, but the log's index (a cache SQLite makes afresh).
  function localFiles(at = dir, out = {}) {
    for (const entry of FS.readdir(at)) {
      if (entry === '.' || entry === '..') continue;
      const path = at + '/' + entry, stat = FS.stat(path);
      if (FS.isDir(stat.mode)) localFiles(path, out);
      else if (!entry.endsWith('-shm')) out[path] = stat.mtime.getTime();
    }
    return out;
  }

  // The save as the browser holds it, into the game's file system.
  async function read() {
    const entries = await transaction('readonly', (store) => {
      const out = [];
      store.openCursor(range()).onsuccess = (e) => {
        const cursor = e.target.result;
        if (!cursor) return;
        out.push([cursor.primaryKey, cursor.value]);
        cursor.continue();
      };
      return out;
    });
    for (const [path, entry] of entries) {
      if (path.endsWith('-shm') || !entry || !entry.mode) continue;
      if (FS.isDir(entry.mode)) { FS.mkdirTree(path); continue; }
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, entry.contents, {canOwn: true});
      FS.utime(path, entry.timestamp, entry.timestamp);
      kept[path] = mtime(path);
    }
  }

  // What changed since the last write, in one transaction; only this save's entries.
  async function write() {
    if (!db) db = await open();
    const local = localFiles(), now = Date.now();
    await transaction('readwrite', (store) => {
      for (const path in local) {
        if (kept[path] === local[path]) continue;
        const stat = FS.stat(path);
        store.put({timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}, path);
      }
      for (const path in kept) if (!(path in local)) store.delete(path);
      // A directory entry an earlier build left for this folder stays; nothing outside it is touched.
    });
    // A file changed in the same millisecond as this write may have changed after it was read:
    // the next write takes it again.
    for (const path in local) if (local[path] >= now) local[path] = NaN;
    kept = local;
  }

  // ---- one write at a time; a request while one runs gets one that starts after it

  function attempt() {
    running = (async () => {
      if (!keeping) return false;
      try {
        await write();
        clearTimeout(retryTimer);
        retryTimer = null;
        retryIn = 1000;
        lastError = '';
        if (failing) { failing = false; console.log('save: written again'); tell(words.again); }
        return true;
      } catch (e) {
        // Said once for each new reason, not at every try.
        if (String(e) !== lastError) console.error('save: the browser did not keep it: ' + e);
        lastError = String(e);
        if (!failing) { failing = true; tell(words.failing); }
        db = null;  // opened afresh for the next try
        if (!retryTimer) {
          retryTimer = setTimeout(() => { retryTimer = null; persist(); }, retryIn);
          retryIn = Math.min(retryIn * 2, 30000);
        }
        return false;
      }
    })().finally(() => { running = null; });
    return running;
  }

  // Resolves (true: kept) once a write begun after this call has ended.
  function persist() {
    if (!running) return attempt();
    if (!queued) queued = running.then(() => { queued = null; return attempt(); });
    return queued;
  }

  // What the game has flushed reaches its files first, then the browser.
  function keep() {
    if (started && Module._tm_page_sync) Module._tm_page_sync();
    return persist();
  }

  function keepSoon() {
    if (soonTimer) return;
    soonTimer = setTimeout(() => { soonTimer = null; keep(); }, soon);
  }

  // ---- telling the player

  // Over the game, as its own notices: once the game runs (until then they wait).
  function tell(text) {
    if (!started) return news.push(text);
    const at = Module.stringToNewUTF8(text);
    Module._tm_page_notice(at);
    Module._free(at);
  }

  // A panel of the page over the canvas, for what the game cannot say: text only, never HTML.
  function panel(text, actions = [], modal = false) {
    const box = document.createElement('div');
    box.className = 'tm-save-panel';
    box.setAttribute('role', modal ? 'alertdialog' : 'status');
    Object.assign(box.style, {position: 'fixed', left: '50%', transform: 'translateX(-50%)', zIndex: 10,
      top: modal ? '40%' : 'env(safe-area-inset-top, 0px)', width: 'min(90vw, 420px)', boxSizing: 'border-box',
      padding: '16px', background: 'rgba(44, 44, 56, 0.96)', color: '#fff', font: '16px/1.5 sans-serif',
      borderRadius: '8px', whiteSpace: 'pre-line', touchAction: 'auto', userSelect: 'text'});
    const line = document.createElement('div');
    line.textContent = text;
    box.appendChild(line);
    for (const a of actions) {
      const el = document.createElement(a.href ? 'a' : 'button');
      el.textContent = a.label;
      if (a.href) { el.href = a.href; el.download = a.download; }
      el.addEventListener('click', () => a.onClick && a.onClick(box));
      Object.assign(el.style, {display: 'inline-block', marginTop: '12px', marginRight: '12px', padding: '8px 14px',
        font: 'inherit', color: '#fff', background: '#4a6cf7', border: 'none', borderRadius: '6px',
        textDecoration: 'none', cursor: 'pointer'});
      box.appendChild(el);
    }
    if (modal) {
      const cover = document.createElement('div');
      cover.className = 'tm-save-cover';
      Object.assign(cover.style, {position: 'fixed', inset: 0, zIndex: 9, background: 'rgba(0, 0, 0, 0.6)'});
      document.body.appendChild(cover);
      box.cover = cover;
    }
    document.body.appendChild(box);
    return box;
  }

  function remove(box) {
    if (box.cover) box.cover.remove();
    box.remove();
  }

  // ---- one tab per save

  // Resolves once this tab holds the save's lock. Meanwhile the player may take the save over
  // from the tab that holds it, which keeps what it has and lets go.
  function hold() {
    if (!navigator.locks) {
      console.error('save: this browser cannot keep a second tab off the save');
      return Promise.resolve();
    }
    const lock = 'tmitter-save:' + name;
    const channel = new BroadcastChannel(lock);
    return new Promise((resolve) => {
      let waiting = null, release = null, lost = false;
      const granted = () => new Promise((let_go) => {
        release = let_go;
        if (waiting) remove(waiting);
        channel.onmessage = (m) => { if (m.data === 'take') lose(true); };
        resolve();
      });
      const lose = async (asked) => {
        if (lost) return;
        lost = true;
        if (asked) await keep();  // what this tab has is kept before it lets go
        keeping = false;
        if (release) release();
        console.log('save: taken over by another tab');
        panel(words.takenOver, [{label: words.reload, onClick: () => location.reload()}], true);
      };
      const held = (request) => request.catch((e) => { if (e && e.name === 'AbortError') lose(false); });
      held(navigator.locks.request(lock, {ifAvailable: true}, (l) => {
        if (l) return granted();
        // Held by another tab: this one waits its turn, and says so.
        console.log('save: the game is open in another tab');
        waiting = panel(words.elsewhere, [{label: words.takeOver, onClick: () => {
          channel.postMessage('take');
          // A tab that does not answer (frozen, stopped) loses the lock all the same.
          setTimeout(() => { if (!release) held(navigator.locks.request(lock, {steal: true}, granted)); }, 5000);
        }}], true);
        held(navigator.locks.request(lock, granted));
        return null;
      }));
    });
  }

  // ---- the start

  // The browser's storage holds nothing beyond this window, or nothing at all: the player knows
  // before playing.
  async function checkStorage() {
    if (!navigator.storage) return;
    try {
      if (navigator.storage.persist) await navigator.storage.persist();
      const persisted = navigator.storage.persisted ? await navigator.storage.persisted() : false;
      const estimate = navigator.storage.estimate ? await navigator.storage.estimate() : null;
      if (!persisted && estimate && estimate.quota < privateQuota) tell(words.private);
    } catch (e) { /* no answer: nothing to tell */ }
  }

  // Reads the save named `saveName` once this tab holds it, then calls done().
  async function load(saveName, done) {
    name = saveName;
    dir = '/save/' + name;
    FS.mkdirTree(dir);
    await hold();
    try {
      db = await open();
      await read();
      await checkStorage();
    } catch (e) {
      console.error('save: the browser\'s storage cannot be used: ' + e);
      db = null;
      keeping = false;
      tell(words.refused);
    }
    done();
  }

  // Set-aside copies the game made: all but the last few go (never one of this start); one made at
  // this start is offered as a download, its log with it.
  function afterStart(before) {
    const aside = Object.keys(localFiles()).filter((p) => /\/save\.db\.broken-[^/]*$/.test(p)).sort();
    const setOf = (p) => p.replace(/-(wal|journal)$/, '');
    const sets = [...new Set(aside.map(setOf))];
    const fresh = sets.filter((p) => !(p in before)), earlier = sets.filter((p) => p in before);
    const gone = earlier.slice(0, Math.max(0, sets.length - keptAside));
    for (const p of aside) if (gone.includes(setOf(p))) FS.unlink(p);
    for (const set of fresh) {
      const links = aside.filter((p) => setOf(p) === set).map((p) => ({
        label: p === set ? words.download : words.downloadLog, download: 'tmitter-' + p.slice(p.lastIndexOf('/') + 1),
        href: URL.createObjectURL(new Blob([FS.readFile(p)], {type: 'application/octet-stream'}))}));
      panel(words.setAside, [...links, {label: words.close, onClick: remove}]);
    }
    if (fresh.length || gone.length) keep();
  }

  // Runs the game's start (main) with the save in place; what waited to be told is told.
  function start(main) {
    const before = localFiles();
    main();
    started = true;
    for (const text of news.splice(0)) tell(text);
    afterStart(before);
  }

  // Nothing flushed is waiting to be written and no write is under way (what a test waits for
  // before it kills the browser).
  function settled() { return !soonTimer && !running && !queued; }

  return {load, start, persist, keep, keepSoon, settled, get name() { return name; }};
})();
