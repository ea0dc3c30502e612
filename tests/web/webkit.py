#!/usr/bin/env python3
"""Plays one page in WebKitGTK (Debian's gir1.2-webkit2-4.1), the engine of Safari, for the browser
stage: the page's console on standard output, and the exit status its "script exit N" line
says, 2 when none comes within the time. It needs a display: tests/web/play.mjs and
tests/web/offline.mjs run it under xvfb-run.

    webkit.py URL DATA_DIR [TIMEOUT_SECONDS]
    webkit.py --offline URL DATA_DIR [TIMEOUT_SECONDS]

DATA_DIR keeps the page's storage (its save), so that a second run on it goes on with the same
game. --offline waits until the game is on screen and the service worker controls the page, says
"webkit: ready" on standard output, reloads the page once a line comes on standard input (the
server gone meanwhile), and exits 0 once the game is on screen again under the worker."""
import re
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


# Every line of the page's console, and its errors, handed to this program as well.
CONSOLE = """
for (const level of ['log', 'info', 'warn', 'error']) {
  const write = console[level].bind(console);
  console[level] = (...parts) => {
    window.webkit.messageHandlers.console.postMessage(parts.map(String).join(' '));
    write(...parts);
  };
}
window.addEventListener('error', (e) => window.webkit.messageHandlers.console.postMessage('page error: ' + e.message));
"""

STARTED = ('window.tmitterFirstFrame !== undefined && !!navigator.serviceWorker'
           ' && navigator.serviceWorker.controller !== null')


def when_true(view, script, then):
    """Asks the page every 200 ms until script is true, then calls then() once."""
    def asked(source, result):
        try:
            done = source.evaluate_javascript_finish(result).to_boolean()
        except GLib.Error:
            done = False
        if done:
            then()
        else:
            GLib.timeout_add(200, ask)

    def ask():
        view.evaluate_javascript(script, -1, None, None, None, asked)
        return False

    ask()


def offline(view, status):
    """The page once, then again with the server gone."""
    def reload(*_):
        sys.stdin.readline()
        view.connect('load-changed', loaded)
        view.reload()
        return False

    def loaded(_, event):
        if event == WebKit2.LoadEvent.FINISHED:
            when_true(view, STARTED, started_again)

    def started_again():
        status[0] = 0
        Gtk.main_quit()

    def ready():
        print('webkit: ready', flush=True)
        GLib.idle_add(reload)

    when_true(view, STARTED, ready)


def main():
    args = sys.argv[1:]
    offline_start = args[0] == '--offline'
    if offline_start:
        args = args[1:]
    url, data = args[0], args[1]
    timeout = float(args[2]) if len(args) > 2 else 600
    status = [2]
    manager = WebKit2.WebsiteDataManager(base_data_directory=data, base_cache_directory=data + '/cache')
    context = WebKit2.WebContext.new_with_website_data_manager(manager)
    content = WebKit2.UserContentManager()
    content.register_script_message_handler('console')
    content.add_script(WebKit2.UserScript(CONSOLE, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                          WebKit2.UserScriptInjectionTime.START, None, None))
    view = WebKit2.WebView(web_context=context, user_content_manager=content)
    settings = view.get_settings()
    settings.set_media_playback_requires_user_gesture(False)
    settings.set_enable_webgl(True)

    # The page says "script exit N" on its console once the save is in the browser's storage.
    def said(_, message):
        line = message.get_js_value().to_string()
        print(line, flush=True)
        m = re.fullmatch(r'script exit (\d)', line)
        if m and not offline_start:
            status[0] = int(m.group(1))
            Gtk.main_quit()

    def late():
        print(f'no "script exit" within {timeout:.0f} s', file=sys.stderr)
        Gtk.main_quit()

    content.connect('script-message-received::console', said)
    window = Gtk.Window()
    window.set_default_size(640, 1136)
    window.add(view)
    window.show_all()
    GLib.timeout_add(int(timeout * 1000), late)
    view.load_uri(url)
    if offline_start:
        offline(view, status)
    Gtk.main()
    sys.stdout.flush()
    return status[0]


if __name__ == '__main__':
    sys.exit(main())
