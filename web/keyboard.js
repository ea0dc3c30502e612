// The phone's keyboard for the game's text boxes. The game draws its boxes on the canvas; while
// the player types into one, a real input element of the page lies over it, at the same place and
// size on screen, so that the device opens its own keyboard and input method (engine/text_input_web.cpp
// opens and closes it). The element is see-through: the box the game draws shows the text, and
// the composition in grey. It holds the box's whole text and hands it back whole; the game answers
// with what it kept (its length, the letters it refuses) and the element takes that. Return
// confirms, Escape puts the text back, leaving the element (a tap elsewhere, the keyboard's own
// done) confirms, and so does the keyboard going away. A touch that ends on a box focuses the
// element at once (the game tells the page where its boxes are), since a phone's browser opens
// its keyboard only for a focus given while it handles the touch. While the keyboard takes the lower part of
// the screen (the visual viewport shrinks), the game moves up so that the box stays above it.
// The element's caret and selection go to the game, which draws them where the player put them;
// a box holding a default opens with it selected, and an id's box asks for a Latin keyboard.
'use strict';
(function () {
  const margin = 8;        // CSS pixels between the box and the keyboard
  const keyboardPart = 0.85;  // a visual viewport below this part of the window: a keyboard is up
  let input = null;
  let box = null;          // the box's place in parts of the canvas while a box is typed into
  let composing = false, closing = false, keyboardSeen = false;
  let places = [];         // the boxes on the screen a touch would open, in parts of the canvas
  let early = null;        // the element focused by a touch before the game opened its box

  function game() { return window.Module; }
  function canvas() { return document.getElementById('canvas'); }

  function call(name, text) {
    const m = game();
    const bytes = m.stringToNewUTF8(text);
    try { return m['_' + name](bytes); } finally { m._free(bytes); }
  }

  // The whole text to the game, and back what it kept, unless the input method is still at work.
  function take() {
    if (!box || composing) return;
    const kept = game().UTF8ToString(call('tm_keyboard_text', input.value));
    if (box && input.value !== kept) input.value = kept;
    selection();
  }

  // The caret or selection, in characters (code points, as the game counts them) from the start.
  function selection() {
    if (!box || composing || document.activeElement !== input) return;
    const chars = (end) => Array.from(input.value.slice(0, end)).length;
    game()._tm_keyboard_selection(chars(input.selectionStart), chars(input.selectionEnd));
  }

  // An id's box: a Latin keyboard, no capitals or corrections; any other the page's own.
  function hint(latin) {
    input.inputMode = latin ? 'url' : 'text';
    input.lang = latin ? 'en' : '';
    input.setAttribute('autocapitalize', latin ? 'none' : 'off');
    input.setAttribute('autocorrect', 'off');
  }

  function key(which) { if (box) game()._tm_keyboard_key(which); }  // 0 return, 1 escape

  function onKeyDown(e) {
    if (e.isComposing || e.keyCode === 229) return;  // the input method's own keys
    if (e.key === 'Enter') { e.preventDefault(); key(0); }
    else if (e.key === 'Escape') { e.preventDefault(); key(1); }
  }

  function onBlur() {
    if (closing || !box) return;
    composing = false;
    take();
    key(0);
  }

  function element() {
    if (input) return input;
    input = document.createElement('input');
    input.type = 'text';
    input.id = 'tmitter-keyboard';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('enterkeyhint', 'done');
    // Unseen, with its caret, selection and the input method's underline, which would not line up
    // with the game's letters; 16px: a phone's browser zooms into a smaller text on focus.
    input.style.cssText = 'position:fixed;display:none;margin:0;padding:0;border:0;outline:none;opacity:0;' +
      'box-sizing:border-box;background:transparent;color:transparent;caret-color:transparent;' +
      'font-size:16px;z-index:1;touch-action:manipulation;-webkit-user-select:text;user-select:text;';
    // SDL hears keys on the window and would take backspace from the element: its keys stay here.
    for (const type of ['keydown', 'keypress', 'keyup']) input.addEventListener(type, (e) => e.stopPropagation());
    input.addEventListener('keydown', onKeyDown);
    input.addEventListener('input', (e) => {
      if (e.isComposing) return;
      composing = false;  // text put in over a composition ends it, whether or not the browser says so
      take();
    });
    input.addEventListener('compositionstart', () => { composing = true; });
    input.addEventListener('compositionupdate', (e) => { if (box) call('tm_keyboard_compose', e.data || ''); });
    input.addEventListener('compositionend', () => { composing = false; take(); });
    input.addEventListener('blur', onBlur);
    for (const type of ['select', 'keyup', 'pointerup']) input.addEventListener(type, selection);
    document.addEventListener('selectionchange', selection);
    document.body.appendChild(input);
    return input;
  }

  // How far the game moves up: the box's bottom above what the keyboard leaves of the screen,
  // never its top above the screen's top.
  function rise(top, bottom) {
    const view = window.visualViewport;
    if (!view) return 0;
    const need = bottom + margin - (view.offsetTop + view.height);
    return need > 0 ? Math.min(need, Math.max(0, top - view.offsetTop)) : 0;
  }

  function place() {
    const c = canvas();
    c.style.transform = '';
    if (!box) return;
    const r = c.getBoundingClientRect();
    const left = r.left + box.left * r.width, top = r.top + box.top * r.height;
    const width = box.width * r.width, height = box.height * r.height;
    const up = rise(top, top + height);
    if (up > 0) c.style.transform = 'translateY(' + (-up) + 'px)';
    Object.assign(input.style, {left: left + 'px', top: (top - up) + 'px', width: width + 'px', height: height + 'px'});
  }

  // A keyboard that goes away ends the entry, as its done key would (a phone's back key closes it
  // and leaves the element focused).
  function viewChanged() {
    const view = window.visualViewport;
    if (box && view) {
      const up = view.height < window.innerHeight * keyboardPart;
      if (up) keyboardSeen = true;
      else if (keyboardSeen) { keyboardSeen = false; take(); key(0); return; }
    }
    place();
  }

  // A phone's browser (Safari above all) opens its keyboard only for an element focused while it
  // handles the touch, and the game hears the touch a frame later: a touch that ends on a box
  // focuses the element there and then. The game's opening of the box follows; if it does not
  // (the box was covered), the element lets go again.
  function touchEnded(e) {
    const t = e.changedTouches && e.changedTouches[0];
    if (box || !t || !places.length) return;
    const r = canvas().getBoundingClientRect();
    const x = (t.clientX - r.left) / r.width, y = (t.clientY - r.top) / r.height;
    const hit = places.find((b) => x >= b.left && x <= b.left + b.width && y >= b.top && y <= b.top + b.height);
    if (!hit) return;
    const el = element();
    hint(hit.latin);
    Object.assign(el.style, {display: 'block', left: (r.left + hit.left * r.width) + 'px', top: (r.top + hit.top * r.height) + 'px',
                             width: (hit.width * r.width) + 'px', height: (hit.height * r.height) + 'px'});
    el.focus({preventScroll: true});
    clearTimeout(early);
    early = setTimeout(() => {
      early = null;
      if (box) return;
      closing = true;
      el.blur();
      el.style.display = 'none';
      closing = false;
    }, 500);
  }

  window.tmKeyboard = {
    boxes(list) { places = list; },
    open(left, top, width, height, text, hints = {}) {
      clearTimeout(early);
      early = null;
      const el = element();
      box = {left, top, width, height};
      composing = false;
      closing = false;
      keyboardSeen = false;
      el.value = text;
      hint(hints.latin);
      el.style.display = 'block';
      place();
      el.focus({preventScroll: true});
      el.setSelectionRange(hints.selectAll ? 0 : text.length, text.length);
      selection();
    },
    close() {
      if (!box) return;
      box = null;
      closing = true;
      input.blur();
      input.style.display = 'none';
      closing = false;
      place();
    },
  };
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', viewChanged);
    window.visualViewport.addEventListener('scroll', place);
  }
  window.addEventListener('resize', viewChanged);
  document.addEventListener('touchend', (e) => { if (e.target === canvas()) touchEnded(e); }, {capture: true, passive: true});
})();
