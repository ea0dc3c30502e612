// The game's files, in the packs the build made (files.json, written by cmake/web_packs.py and
// cmake/web_manifest.py): the first frame's are in before the game runs, the start's stream in
// behind its first screens (its loading screen waits for them), and the parts of the typing set
// and of the emoji come when the game asks for one of their files (engine/packs_web.cpp).
//
//   TmPacks.begin({all})  at once, from the page: the manifest, then every pack of the first
//                         frame and of the start; all: every pack, before the game runs
//   TmPacks.attach()      from the game's preRun (its code is in): its file system is there; the
//                         start's packs begin; the game runs once the first packs (or all) are in
//   TmPacks.fetchFile     (file, onBytes) -> Promise<ArrayBuffer>: one download; a loader of the
//                         page may put its own in its place (progress, retries, resuming)
//   TmPacks.progress()    bytes received of the first and the start packs
//   TmPacks.onEvent       (kind, file, detail): 'fetching', 'arrived', 'failed'
'use strict';
window.TmPacks = (function () {
  const packs = {
    manifest: null,
    startReady: false,
    arrivals: 0,
    onEvent: null,
  };
  const received = new Map();  // a pack's name: its bytes received so far
  const installed = new Set();
  const waiting = [];          // packs that came before the file system
  const asked = new Map();     // a pack fetched on need: its download
  let fileSystem = false, required = null, manifest = null, attached = null;
  const running = new Promise((resolve) => { attached = resolve; });  // the game's code is in

  function tell(kind, file, detail) {
    if (!packs.onEvent) return;
    try { packs.onEvent(kind, file, detail); } catch (error) { console.error(error); }
  }

  packs.fetchFile = async function (file, onBytes) {
    const answer = await fetch(new URL(file.name, location.href));
    if (!answer.ok) throw new Error(file.name + ': ' + answer.status);
    if (!answer.body || !answer.body.getReader) {
      const whole = await answer.arrayBuffer();
      onBytes(whole.byteLength);
      return whole;
    }
    const reader = answer.body.getReader(), parts = [];
    let got = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      onBytes(got);
    }
    const whole = new Uint8Array(got);
    let at = 0;
    for (const part of parts) { whole.set(part, at); at += part.length; }
    return whole.buffer;
  };

  function isPack(file) { return Array.isArray(file.contents); }
  function counted(file) { return isPack(file) && (file.when === 'first' || file.when === 'start'); }

  function write(file, buffer) {
    const bytes = new Uint8Array(buffer);
    for (const entry of file.contents) {
      const folder = entry.path.slice(0, entry.path.lastIndexOf('/'));
      if (folder) FS.mkdirTree(folder);
      FS.writeFile(entry.path, bytes.subarray(entry.offset, entry.offset + entry.bytes));
    }
    installed.add(file.name);
    packs.startReady = manifest.files.every((f) => !counted(f) || installed.has(f.name));
    packs.arrivals++;
    tell('arrived', file);
  }

  packs.install = function (file, buffer) {
    if (buffer.byteLength !== file.bytes) {
      throw new Error(file.name + ': ' + buffer.byteLength + ' bytes where ' + file.bytes + ' were expected');
    }
    received.set(file.name, file.bytes);
    if (fileSystem) write(file, buffer);
    else waiting.push([file, buffer]);
  };

  function download(file) {
    tell('fetching', file);
    return packs.fetchFile(file, (n) => received.set(file.name, Math.min(n, file.bytes)))
      .then((buffer) => packs.install(file, buffer))
      .catch((error) => {
        received.set(file.name, 0);
        console.error('packs: ' + file.name + ' did not arrive', String(error));
        tell('failed', file, error);
        throw error;
      });
  }

  packs.begin = function (options) {
    const all = Boolean(options && options.all);
    required = fetch(new URL('files.json', location.href), {cache: 'no-cache'})
      .then((answer) => {
        if (!answer.ok) throw new Error('files.json: ' + answer.status);
        return answer.json();
      })
      .then((json) => {
        manifest = packs.manifest = json;
        const list = json.files.filter(isPack);
        const first = Promise.all(list.filter((f) => f.when === 'first').map(download));
        // The start's packs one after another, in the manifest's order, once the first ones and
        // the game's code are in (they would only slow those down); for all, then the need packs
        // (one that does not come leaves its letters boxed).
        const start = list.filter((f) => f.when === 'start');
        const rest = Promise.all([first, running])
          .then(() => start.reduce((done, f) => done.then(() => download(f)), Promise.resolve()));
        if (!all) {
          rest.catch(() => {});
          return first;
        }
        const need = list.filter((f) => f.when === 'need');
        return rest.then(() => Promise.all(need.map((f) => download(f).catch(() => {}))));
      });
    return required;
  };

  packs.attach = function () {
    fileSystem = true;
    attached();
    while (waiting.length) write(...waiting.shift());
    addRunDependency('tmitter-packs');
    required.then(() => removeRunDependency('tmitter-packs'),
                  (error) => console.error('packs: the game cannot start', String(error)));
  };

  packs.need = function (path) {
    if (!manifest) return;
    const file = manifest.files.find((f) => isPack(f) && f.contents.some((c) => c.path === path));
    if (!file || installed.has(file.name) || asked.has(file.name)) return;
    // A failed download is asked for again at the next need.
    asked.set(file.name, download(file).catch(() => asked.delete(file.name)));
  };

  packs.progress = function () {
    const p = {loaded: 0, total: 0, first: 0, firstLoaded: 0, start: 0, startLoaded: 0};
    if (!manifest) return p;
    for (const f of manifest.files) {
      if (!counted(f)) continue;
      const got = received.get(f.name) || 0;
      p[f.when] += f.bytes;
      p[f.when + 'Loaded'] += got;
      p.total += f.bytes;
      p.loaded += got;
    }
    return p;
  };

  return packs;
})();
