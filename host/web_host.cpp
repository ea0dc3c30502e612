#include "host/web_host.hpp"

#include <emscripten.h>

#include <filesystem>
#include <fstream>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "host/analytics_line.hpp"
#include "host/store_page.hpp"
#include "host/web_address.hpp"

namespace {

host::WebHost* gSharing = nullptr;  // the host whose share sheet is open

// What became of the text, as the game words it (keys of its table of texts).
const char* const kCopiedNote = "share.copied";
const char* const kNotCopiedNote = "share.not_copied";

// ---- the page's side

// The share sheet where there is one; the clipboard otherwise, or when the player's browser
// refuses the sheet for this text. 0: shared (the sheet said it all), 1: copied, 2: neither.
EM_JS(void, tm_page_share, (const char* text), {
    const t = UTF8ToString(text);
    const done = (how) => Module._tm_share_finished(how);
    const copy = () => (navigator.clipboard ? navigator.clipboard.writeText(t) : Promise.reject())
        .then(() => done(1), () => done(2));
    if (navigator.share) {
        navigator.share({text: t}).then(() => done(0), (e) => e && e.name === 'AbortError' ? done(0) : copy());
    } else {
        copy();
    }
});

// A new tab without a way back: no opener, no referrer.
EM_JS(void, tm_page_open, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
});

// A notice after `seconds`, if the player allows this page's notifications; the same number
// replaces the one before. It shows only while the page is hidden: in front, the game itself
// shows the answer. The page's service worker shows it where there is one (a phone's browser
// has no `new Notification`); a tap on it brings the game's tab to the front.
EM_JS(void, tm_page_notify, (const char* message, int seconds, int id), {
    const notices = Module.tmNotices || (Module.tmNotices = {});
    const text = UTF8ToString(message);
    const tag = 'tmitter-' + id;
    const close = (n) => {
        clearTimeout(n.timer);
        if (n.shown) n.shown.close();
        if (navigator.serviceWorker) navigator.serviceWorker.getRegistration().then((r) => r && r.getNotifications({tag}))
            .then((list) => (list || []).forEach((x) => x.close()), () => {});
    };
    if (notices[id]) close(notices[id]);
    delete notices[id];
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
    const entry = {};
    const inWindow = () => {
        entry.shown = new Notification('Tmitter', {body: text, tag});
        entry.shown.onclick = () => { window.focus(); entry.shown.close(); };
    };
    const show = () => {
        if (notices[id] !== entry || document.visibilityState === 'visible') return;
        const worker = navigator.serviceWorker && navigator.serviceWorker.controller ? navigator.serviceWorker.ready : null;
        if (!worker) return inWindow();
        // The save it is about: a tap brings the tab on that save to the front (sw.js).
        const data = {save: Module.tmSaveName || 'game'};
        worker.then((r) => r.showNotification('Tmitter', {body: text, tag, data})).catch(inWindow);
    };
    entry.timer = setTimeout(show, Math.max(0, seconds) * 1000);
    entry.close = () => close(entry);
    notices[id] = entry;
});

EM_JS(void, tm_page_withdraw, (int id), {
    const notices = Module.tmNotices || {};
    const n = notices[id];
    if (!n) return;
    delete notices[id];
    n.close();
});

// Asks the player once for leave to show notices: the browser's own answer stays, and a prompt
// the player dismissed is not put up again unless the player switches the notices on.
EM_JS(void, tm_page_offer_notices, (int fromSwitch), {
    if (typeof Notification === 'undefined' || Notification.permission !== 'default') return;
    const asked = 'tmitter-notices-asked';
    try {
        if (!fromSwitch && localStorage.getItem(asked)) return;
        localStorage.setItem(asked, '1');
    } catch (e) { if (!fromSwitch) return; }  /* no storage: ask only when the player switches them on */
    Promise.resolve(Notification.requestPermission()).catch(() => {});
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tm_share_finished(int how) {
    host::WebHost* h = gSharing;
    gSharing = nullptr;
    if (h) h->shareFinished(how == 0 ? "" : how == 1 ? kCopiedNote : kNotCopiedNote);
}

namespace host {

WebHost::WebHost(std::string dataDir) : mDataDir(std::move(dataDir)) {}

WebHost::~WebHost() {
    if (gSharing == this) gSharing = nullptr;
}

void WebHost::showShareDialog(const std::string& text, const std::string& app, const std::string& image) {
    RecordingHost::showShareDialog(text, app, image);
    gSharing = this;
    tm_page_share(text.c_str());
}

void WebHost::shareFinished(const std::string& note) {
    if (callbacks().shareClosed) callbacks().shareClosed(note);
}

void WebHost::trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    RecordingHost::trackEvent(category, action, label);
    if (!mDataDir.empty()) appendAnalytics(mDataDir, eng::Clock::get().now(), category, action, label);
}

void WebHost::showLocalNotification(const std::string& message, int seconds, int id) {
    RecordingHost::showLocalNotification(message, seconds, id);
    tm_page_notify(message.c_str(), seconds, id);
}

void WebHost::offerNotices(bool fromSwitch) {
    tm_page_offer_notices(fromSwitch ? 1 : 0);
}

void WebHost::cancelLocalNotification(int id) {
    RecordingHost::cancelLocalNotification(id);
    tm_page_withdraw(id);
}

void WebHost::showOpenUrl(const std::string& url) {
    RecordingHost::showOpenUrl(url);
    openAddress(url);
}

void WebHost::showStorePage(const std::string& packageName) {
    RecordingHost::showStorePage(packageName);
    openAddress(storePageUrl(packageName));
}

void WebHost::openAddress(const std::string& url) {
    if (!isWebAddress(url)) {
        eng::log("refused to open an address: only http and https addresses are opened");
        return;
    }
    tm_page_open(url.c_str());
}

int WebHost::getApiLevel() {
    RecordingHost::getApiLevel();
    return 0;
}

}  // namespace host
