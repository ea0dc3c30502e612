// The page around the game: the save in the browser's storage (IndexedDB), the services' settings
// (services.conf beside the page), the query of a scripted play (script, story, clock, seed, save,
// services; live: the script plays on the visible game at
// its frame rate, and the game goes on taking the player's input after it), a restart as a reload that goes on with the
// rest of the script, and what a script hands to its driver: "script exit N" on the console and
// in the title, and each "shot NAME" as a PNG (tmitterShot(name, base64) when the driver
// defines it, else a console line).
'use strict';
(function () {
  const query = new URLSearchParams(location.search);
  const save = (query.get('save') || 'game').replace(/[^A-Za-z0-9_.-]/g, '_');
  const saveDir = '/save/' + save;
  const restartKey = 'tmitter-restart:' + save;
  const pending = JSON.parse(sessionStorage.getItem(restartKey) || 'null');
  sessionStorage.removeItem(restartKey);
  const scripted = pending !== null || query.has('script');

  // One write of the save to the browser's storage at a time; a request meanwhile runs after it.
  let writing = null, again = false;
  function persist() {
    if (writing) { again = true; return writing; }
    writing = new Promise((resolve) => FS.syncfs(false, (error) => {
      if (error) console.error('save: the browser did not keep it', error);
      resolve();
    })).then(() => {
      writing = null;
      if (again) { again = false; return persist(); }
    });
    return writing;
  }

  async function text(url) {
    const answer = await fetch(new URL(url, location.href), {cache: 'no-store'});
    if (!answer.ok) throw new Error(url + ': ' + answer.status);
    return new Uint8Array(await answer.arrayBuffer());
  }

  function gameArguments() {
    const args = ['--data-dir', saveDir];
    if (!scripted) return args;
    if (!query.has('live')) args.push('--headless');
    args.push('--script', '/run/script.tms');
    if (query.has('story')) args.push('--story', '/run/story.plist');
    const clock = pending ? pending.clock : query.get('clock');
    const seed = pending ? pending.seed : query.get('seed');
    if (clock !== null && clock !== undefined && Number(clock) >= 0) args.push('--clock', String(clock));
    if (seed !== null && seed !== undefined) args.push('--seed', String(seed));
    return args;
  }

  // Before the game starts: the save from the browser's storage, the script and the story.
  function prepare() {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    FS.mkdir('/run');
    addRunDependency('tmitter-save');
    FS.syncfs(true, (error) => {
      if (error) console.error('save: the browser\'s storage cannot be read', error);
      removeRunDependency('tmitter-save');
    });
    servicesFile();
    if (!scripted) return;
    addRunDependency('tmitter-script');
    const files = [pending ? Promise.resolve(new TextEncoder().encode(pending.script)) : text(query.get('script'))];
    if (query.has('story')) files.push(text(query.get('story')));
    Promise.all(files).then(([script, story]) => {
      FS.writeFile('/run/script.tms', script);
      if (story) FS.writeFile('/run/story.plist', story);
      removeRunDependency('tmitter-script');
    }, (error) => { console.error(String(error)); finish(2); });
  }

  // The services' settings (the ad-configuration service's address and credentials): the file
  // the page's host puts beside it, services.conf, or the one a test names (services=URL). None
  // there, or no network: the game plays without the services, as on the desktop. loader.js reads
  // it within bounds, and the player's page starts with the last one read.
  function servicesFile() {
    addRunDependency('tmitter-services');
    window.tmitterServices(query.get('services') || 'services.conf', !query.has('services')).then((text) => {
      if (!text) return;
      FS.mkdirTree('/home/web_user/.config/tmitter');
      FS.writeFile('/home/web_user/.config/tmitter/services.conf', text);
    }).finally(() => removeRunDependency('tmitter-services'));
  }

  function finish(status) {
    const line = 'script exit ' + status;
    document.title = line;
    persist().then(() => console.log(line));
  }

  function base64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  // Browsers let a page make sound only after a touch, a click or a key: the first one wakes the
  // game's sound, and a hidden page falls silent until it is shown again.
  let heard = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function wakeSound() {
    const context = audioContext();
    if (!context) return;
    heard = Module.tmHeard = true;
    if (context.state === 'suspended' && document.visibilityState === 'visible') context.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(type, wakeSound, {capture: true, passive: true});
  document.addEventListener('visibilitychange', () => {
    const context = audioContext();
    if (!context) return;
    if (document.visibilityState === 'hidden') context.suspend();
    else if (heard) context.resume();
  });

  // The installed game starts and plays with no network from its second start on (sw.js). Asked
  // for once the game shows, so that the worker takes the files the page has just fetched rather
  // than fetching them beside it; a worker that could not install is asked for again at the next
  // start. A scripted play loads the files afresh, as a test wants.
  function offline() {
    if (scripted || !('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((error) => console.error('offline: no service worker', String(error)));
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    preRun: [prepare],
    noInitialRun: true,
    print: (t) => console.log(t),
    printErr: (t) => console.error(t),
    onRuntimeInitialized() {
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
      try { FS.mkdir(saveDir); } catch (e) { /* there already */ }
      window.tmitterFirstFrame = performance.now();
      Module.callMain(gameArguments());
      offline();
      if (!scripted) setInterval(persist, 2000);  // written behind the game, kept within seconds
    },
    tmPersist: persist,
    tmFinish(status) { finish(status); },
    tmRestart(script, clock, seed) {
      sessionStorage.setItem(restartKey, JSON.stringify({script, clock, seed}));
      persist().then(() => location.reload());
    },
    tmShot(name, bytes) {
      const data = base64(bytes);
      if (typeof window.tmitterShot === 'function') window.tmitterShot(name, data);
      else console.log('script shot ' + name + ' ' + data);
    },
  };
})();
