// The page around the game: the services' settings (services.conf beside the page), the query of
// a scripted play (script, story, clock, seed, save, services, lang; live: the script plays on the
// visible game at its frame rate, and the game goes on taking the player's input after it), a
// restart as a reload that goes on with the rest of the script, and what a script hands to its
// driver: "script exit N" on the console and in the title, and each "shot NAME" as a PNG
// (tmitterShot(name, base64) when the driver defines it, else a console line). The save itself
// is save.js's.
'use strict';
(function () {
  const query = new URLSearchParams(location.search);
  const named = query.has('save') ? query.get('save').replace(/[^A-Za-z0-9_.-]/g, '_') : null;
  const save = named || 'game';
  const saveDir = '/save/' + save;
  const restartKey = 'tmitter-restart:' + save;
  const pending = JSON.parse(sessionStorage.getItem(restartKey) || 'null');
  sessionStorage.removeItem(restartKey);

  // ---- scripted play: a test's, never the player's
  // Only on a save named for it (never the player's own, "game"), and every address it takes
  // (script, story, services) only from the page's own origin: a link cannot drive, rename or
  // wipe the player's save, nor bring another story or another ad key to it. A refused link plays
  // the game as it is, without the script.
  function ownAddress(url) {
    try {
      const u = new URL(url, location.href);
      return (u.protocol === 'http:' || u.protocol === 'https:') && u.origin === location.origin ? u.href : null;
    } catch (e) { return null; }
  }
  function refusal() {
    if (pending === null && !query.has('script')) return null;
    if (!named || named === 'game') return 'a scripted play needs a save of its own (save=NAME, not the player\'s)';
    for (const key of ['script', 'story', 'services']) {
      if (query.has(key) && !(key === 'script' && pending) && !ownAddress(query.get(key))) return key + '= is not an address of this page\'s own origin';
    }
    return null;
  }
  const refused = refusal();
  if (refused) console.error('script refused: ' + refused);
  const scripted = !refused && (pending !== null || query.has('script'));

  // ---- the game's files (web/packs.js): downloading from the start; a scripted play that is not
  // live has every pack before the game runs, so that the network never times its script.
  TmPacks.begin({all: scripted && !query.has('live')});
  // ---- end of the game's files

  // ---- the player's language and the browser's back
  // A new save plays in the first of the browser's languages the game has an edition of, English
  // when it has none of them; the game keeps it in the save and says which it plays in.
  const editions = ['en', 'zh-Hant'];
  function editionOf(tag) {
    const parts = tag.toLowerCase().split(/[-_]/);
    if (parts[0] === 'en') return 'en';
    if (parts[0] === 'zh' && parts.slice(1).some((p) => ['hant', 'tw', 'hk', 'mo'].includes(p))) return 'zh-Hant';
    return null;
  }
  const browserLanguage = (navigator.languages || [navigator.language || '']).map(editionOf).find(Boolean) || 'en';
  function showLanguage(code) { document.documentElement.lang = code; }
  showLanguage(browserLanguage);

  // The phone's back gesture is the game's own back (a dialog closes, a thread goes to its list):
  // the page keeps one entry of its own above where it was opened, and a back to below it goes to
  // the game and the entry comes again. A browser that skips entries pushed without a touch gets
  // it again at the next touch or key.
  function keepBackEntry() {
    if (!history.state || history.state.tmitter !== 'game') history.pushState({tmitter: 'game'}, '');
  }
  function startBack() {
    if (!history.state || history.state.tmitter !== 'game') history.replaceState({tmitter: 'below'}, '');
    keepBackEntry();
    window.addEventListener('popstate', (e) => {
      if (e.state && e.state.tmitter === 'game') return;  // forward, back onto the game's entry
      Module._tm_page_back();
      keepBackEntry();
    });
    for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, keepBackEntry, {capture: true, passive: true});
  }
  // ---- end of the language and the back

  async function text(url) {
    const answer = await fetch(ownAddress(url), {cache: 'no-store'});
    if (!answer.ok) throw new Error(url + ': ' + answer.status);
    return new Uint8Array(await answer.arrayBuffer());
  }

  function gameArguments() {
    const args = ['--data-dir', saveDir];
    if (!scripted) return args;
    if (!query.has('live')) args.push('--headless');
    args.push('--script', '/run/script.tms');
    if (query.has('story')) args.push('--story', '/run/story.plist');
    if (editions.includes(query.get('lang'))) args.push('--lang', query.get('lang'));
    const clock = pending ? pending.clock : query.get('clock');
    const seed = pending ? pending.seed : query.get('seed');
    if (clock !== null && clock !== undefined && Number(clock) >= 0) args.push('--clock', String(clock));
    if (seed !== null && seed !== undefined) args.push('--seed', String(seed));
    return args;
  }

  // Before the game starts: the save from the browser's storage, the script and the story.
  function prepare() {
    TmPacks.attach();  // the game's files (web/packs.js)
    FS.mkdir('/run');
    addRunDependency('tmitter-save');
    TmSave.load(save, () => removeRunDependency('tmitter-save'));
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
  // the page's host puts beside it, services.conf, or the one a scripted play names (services=URL).
  // None there, or no network: the game plays without the services, as on the desktop. loader.js
  // reads it within bounds, and the player's page starts with the last one read.
  function servicesFile() {
    const named = scripted && query.has('services');
    addRunDependency('tmitter-services');
    window.tmitterServices(named ? query.get('services') : 'services.conf', !named).then((text) => {
      if (!text) return;
      FS.mkdirTree('/home/web_user/.config/tmitter');
      FS.writeFile('/home/web_user/.config/tmitter/services.conf', text);
    }).finally(() => removeRunDependency('tmitter-services'));
  }

  function finish(status) {
    const line = 'script exit ' + status;
    document.title = line;
    TmSave.persist().then(() => console.log(line));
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

  const canvas = document.getElementById('canvas');
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  window.Module = {
    canvas,
    preRun: [prepare],
    noInitialRun: true,
    print: (t) => console.log(t),
    printErr: (t) => console.error(t),
    onRuntimeInitialized() {
      window.tmitterFirstFrame = performance.now();
      startBack();
      TmSave.start(() => Module.callMain(gameArguments()));
      offline();
    },
    tmSaveName: save,
    tmBrowserLanguage: browserLanguage,
    tmShowLanguage(code) { window.tmitterLanguage = code; showLanguage(code); },  // the game's, for a driver too
    tmPersist: () => TmSave.persist(),
    tmPersistSoon: () => TmSave.keepSoon(),
    tmFinish(status) { finish(status); },
    tmRestart(script, clock, seed) {
      sessionStorage.setItem(restartKey, JSON.stringify({script, clock, seed}));
      TmSave.persist().then(() => location.reload());
    },
    tmShot(name, bytes) {
      const data = base64(bytes);
      if (typeof window.tmitterShot === 'function') window.tmitterShot(name, data);
      else console.log('script shot ' + name + ' ' + data);
    },
  };
})();
