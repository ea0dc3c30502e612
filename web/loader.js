// The page's own loading of the game's files, so that the player sees it happen and every failure
// ends in words and a way on. The page's picture (index.html, no script needed) shows from the first
// paint; this fills its progress bar ("3.1 / 5.8 MB") and takes it away at the game's first frame.
// Every file is fetched here, once: the WebAssembly compiles while it downloads
// (Module.instantiateWasm), a data package is handed over whole (Module.getPreloadedPackage). A
// download cut halfway resumes where it stopped when the server allows ranges; a missing file, a
// file that is not the game's (a network's login page), a browser without WebAssembly and memory
// refused each say so. The services' settings are read with the desktop's limits, and a start
// never waits on them once they have been read before.
'use strict';
(function () {
  // What the game loads before it starts, with each file's size (written by the build).
  const loads = @TM_WEB_LOADS@;
  const threads = loads.some((f) => f.name.endsWith('.worker.js'));
  const stallMs = 20000;  // no byte for this long: the link is gone, though it may not say so
  const cover = document.getElementById('cover');
  const shown = {bar: document.getElementById('cover-bar'), said: document.getElementById('cover-said'),
                 problem: document.getElementById('cover-problem'), again: document.getElementById('cover-again')};
  const Module = window.Module;
  const mb = (n) => (n / 1e6).toFixed(1);

  // ---- what the player sees
  let total = loads.reduce((sum, f) => sum + f.size, 0);
  const got = new Map();
  const sum = () => [...got.values()].reduce((a, b) => a + b, 0);
  function progress(name, bytes) {
    got.set(name, bytes);
    shown.bar.style.width = (100 * Math.min(1, sum() / total)).toFixed(1) + '%';
    shown.said.textContent = `${mb(sum())} / ${mb(total)} MB`;
  }
  // A cut link fails every download at once: the player's one "Try again" goes on with all of them.
  let failed = null;
  const waiting = new Set();
  function problem(words, again) {  // again: what the button does; none: the page starts anew
    failed = words;
    console.error('loading: ' + words);
    // Once the game shows, a strip along its foot says it (a pack the game waits for).
    if (cover.hidden) cover.classList.add('later');
    cover.hidden = false;
    cover.classList.add('failed');
    shown.problem.textContent = words;
    shown.again.hidden = false;
    waiting.add(again || (() => location.reload()));
  }
  function tryAgain() {
    if (!failed) return;
    const runs = [...waiting];
    waiting.clear();
    failed = null;
    cover.classList.remove('failed');
    shown.problem.textContent = '';
    shown.again.hidden = true;
    if (cover.classList.contains('later')) cover.hidden = true;
    for (const run of runs) run();
  }
  shown.again.addEventListener('click', tryAgain);
  window.addEventListener('online', tryAgain);
  // The game's first frame replaces the page's picture.
  (function watch() {
    if (window.tmitterFirstFrame === undefined) return requestAnimationFrame(watch);
    cover.hidden = true;
  })();

  // ---- one file, fetched with its progress and resumed after a cut
  class Cut extends Error {}
  class Wrong extends Error {}
  const words = {
    cut: () => `The download stopped at ${mb(sum())} of ${mb(total)} MB. Check the network and try again.`,
    missing: (f, status) => `The game's file ${f.name} is missing on the server (${status}). The page's host has to put it back; try again later.`,
    wrong: (f, why) => `The server sent something else for ${f.name} (${why}): a network that asks to sign in first does this. Sign in, then try again.`,
  };

  // Resolves with the whole file. `take(answer)`, when given, gets the first answer of the whole
  // file as it comes (the download goes on from a copy of it), or null once a first try has failed.
  // A cut or a wrong answer is said on the page, and the player's "Try again" goes on.
  function download(file, take, seen) {
    const body = new Uint8Array(file.size);
    // A range counts the bytes as sent: after a compressed answer the download starts again.
    let at = 0, validator = null, resumable = false;
    const hand = (answer) => { if (take) take(answer); take = null; };
    return new Promise((resolve) => {
      const attempt = async () => {
        const abort = new AbortController();
        let stalled = null;
        const watchdog = () => { clearTimeout(stalled); stalled = setTimeout(() => abort.abort(), stallMs); };
        try {
          watchdog();
          if (!resumable) at = 0;
          const headers = at > 0 ? {Range: `bytes=${at}-`, ...(validator ? {'If-Range': validator} : {})} : {};
          const answer = await fetch(file.name, {headers, signal: abort.signal});
          if (answer.status === 404 || answer.status === 410) throw new Wrong(words.missing(file, answer.status));
          if (answer.status !== 200 && answer.status !== 206) throw new Cut(`${file.name}: ${answer.status}`);
          const type = answer.headers.get('Content-Type') || '';
          if (/^text\/html/.test(type)) throw new Wrong(words.wrong(file, 'a web page'));
          const encoded = !/^(identity)?$/.test(answer.headers.get('Content-Encoding') || '');
          if (answer.status === 206 && encoded) { resumable = false; throw new Cut(`${file.name}: a compressed range`); }
          if (answer.status === 200) at = 0;  // the whole file again: the server keeps no ranges, or it changed
          resumable = !encoded && (answer.status === 206 || answer.headers.get('Accept-Ranges') === 'bytes');
          validator = answer.headers.get('ETag') || answer.headers.get('Last-Modified');
          if (/^W\//.test(validator || '')) resumable = false;  // a weak validator promises no same bytes
          let own = answer;
          if (take && answer.status === 200) { own = answer.clone(); hand(answer); }
          const reader = own.body.getReader();
          for (;;) {
            const {done, value} = await reader.read();
            watchdog();
            if (done) break;
            if (at + value.length > file.size) throw new Wrong(words.wrong(file, 'a longer file'));
            body.set(value, at);
            at += value.length;
            progress(file.name, at);
            if (seen) seen(at);
          }
          clearTimeout(stalled);
          if (at !== file.size) throw new Cut(`${file.name}: ${at} of ${file.size} bytes`);
          resolve(body);
        } catch (e) {
          clearTimeout(stalled);
          hand(null);
          if (e instanceof Wrong) { at = 0; return problem(e.message, attempt); }
          problem(words.cut(), attempt);
        }
      };
      attempt();
    });
  }

  // A script of the game: loaded as a script (the page's rules allow no other), counted when it has
  // come. After a failure it is asked for under another address, since the browser would answer
  // the same address with the same failure.
  function script(file) {
    return new Promise((resolve) => {
      const attempt = () => {
        const element = document.createElement('script');
        element.src = file.failed ? `${file.name}?again=${file.failed}` : file.name;
        element.onload = () => { progress(file.name, file.size); resolve(); };
        element.onerror = () => { element.remove(); file.failed = (file.failed || 0) + 1; problem(words.cut(), attempt); };
        document.body.appendChild(element);
      };
      attempt();
    });
  }

  // ---- the browser's own limits
  function unsupported() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return 'This browser cannot run the game: it has no WebAssembly. Open the page in a current Chrome, Safari or Firefox.';
    if (threads && (typeof SharedArrayBuffer === 'undefined' || !self.crossOriginIsolated))
      return 'This page needs WebAssembly threads, which the browser gives only to a page served with the headers ' +
             '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp". ' +
             'The page\'s host has to send both (see "Hosting the page" in the README).';
    return null;
  }
  function refused(message) {
    return /memory|allocat|RangeError/i.test(String(message));
  }
  const memoryWords = 'The browser refused the memory the game needs. Close other tabs or apps, then try again.';
  window.addEventListener('error', (event) => {
    if (!cover.hidden && refused(event.message)) problem(memoryWords);
  });
  Module.onAbort = (what) => {
    if (cover.hidden) return;
    problem(refused(what) ? memoryWords : 'The game stopped while starting (' + String(what) + '). Try again.');
  };

  // ---- the game's files
  function start() {
    const why = unsupported();
    if (why) return problem(why, () => start());
    const file = (name) => loads.find((f) => f.name === name);
    // The WebAssembly compiles as it arrives, from the browser's own answer (which lets the browser
    // keep the compiled code for the next start); after a cut, from the whole file once it is there.
    const wasm = file('tmitter.wasm');
    let streamed = Promise.resolve(null);
    const wasmBytes = download(wasm, WebAssembly.compileStreaming && ((answer) => {
      if (answer) streamed = WebAssembly.compileStreaming(answer).catch(() => null);
    }));
    const compiled = wasmBytes.then((bytes) => streamed.then((module) => module || WebAssembly.compile(bytes)));
    Module.instantiateWasm = (imports, receive) => {
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => problem(refused(e) ? memoryWords : words.wrong(wasm, 'not WebAssembly: ' + e.message)));
      return {};
    };
    Module.mainScriptUrlOrBlob = new URL('tmitter.js', location.href).href;
    // The data packages: each fetched whole, then its script, which takes it from here.
    const packages = new Map();
    Module.getPreloadedPackage = (name) => {
      const bytes = packages.get(name.replace(/^.*\//, ''));
      return bytes ? bytes.buffer : null;
    };
    const datas = loads.filter((f) => f.name.endsWith('.data')).map((f) => download(f).then((bytes) => packages.set(f.name, bytes)));
    // A preload starts each script's download now; the script runs only once its package is here.
    for (const f of loads.filter((x) => x.name.endsWith('.js') && !x.name.endsWith('.worker.js'))) {
      const link = document.createElement('link');
      Object.assign(link, {rel: 'preload', as: 'script', href: f.name});
      link.onerror = () => { f.failed = 1; };  // its script asks anew (the browser keeps the failure)
      document.head.appendChild(link);
    }
    const packageScripts = loads.filter((f) => /-data\.js$/.test(f.name));
    Promise.all(datas)
      .then(() => Promise.all(packageScripts.map(script)))
      .then(() => script(file('tmitter.js')));
    // The threads' own script comes with the game's, small; counted with it.
    for (const f of loads.filter((x) => x.name.endsWith('.worker.js'))) compiled.then(() => progress(f.name, f.size));
  }

  // ---- the services' settings (services.conf beside the page, or a test's)
  // Read with the desktop's limits (5 s until the answer's headers, 15 s in all). The player's page
  // keeps the last answer and starts with it at once, reading the next for the start after, so
  // that a network that never answers never holds the game.
  const connectMs = 5000, totalMs = 15000, kept = 'tmitter-services';
  async function fetchServices(url) {
    const abort = new AbortController();
    const connect = setTimeout(() => abort.abort(), connectMs), all = setTimeout(() => abort.abort(), totalMs);
    try {
      const answer = await fetch(new URL(url, location.href), {cache: 'no-store', signal: abort.signal});
      clearTimeout(connect);
      if (answer.status === 404) return '';  // none there: the game plays without the services
      if (!answer.ok) throw new Error(url + ': ' + answer.status);
      return await answer.text();
    } finally {
      clearTimeout(connect);
      clearTimeout(all);
    }
  }
  // Resolves with the settings' text ('' for none); `own`: the player's own page, which keeps them.
  window.tmitterServices = (url, own) => {
    const fresh = fetchServices(url);
    if (!own) return fresh.catch(() => '');
    let last = null;
    try { last = localStorage.getItem(kept); } catch (e) { /* storage refused: read them each time */ }
    const keep = fresh.then((text) => { try { localStorage.setItem(kept, text); } catch (e) { /* not kept */ } return text; });
    if (last !== null) { keep.catch(() => {}); return Promise.resolve(last); }
    return keep.catch(() => '');
  };

  // The game's packs (web/packs.js), where the build makes them: each fetched here too, with the
  // same progress, retries and words; those the first frame and the start need count in the bar.
  if (window.TmPacks) {
    window.TmPacks.fetchFile = (f, onBytes) => {
      if (f.when === 'first' || f.when === 'start') total += f.bytes;
      return download({name: f.name, size: f.bytes}, null, onBytes).then((bytes) => bytes.buffer);
    };
  }

  progress('', 0);
  start();
})();
