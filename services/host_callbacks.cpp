/*
 * Routes the host's closing notices to the screen showing at that moment, or to the notification
 * center where no screen is needed.
 */
#include "services/host_callbacks.hpp"

#include "engine/log.hpp"
#include "engine/notification_center.hpp"
#include "host/host.hpp"
#include "services/shown_screen.hpp"
#include "state/game_texts.hpp"

void HostCallbacks::connect(host::Host& host) {
    host::Host::Callbacks c;
    c.shareClosed = [](const std::string& note) { shareClosed(note.c_str()); };
    c.videoClosed = [] { videoClosed(); };
    c.rectangleClosed = [] { rectangleClosed(); };
    host.setCallbacks(std::move(c));
}

// Without a screen the note is dropped; a null or empty one shows no toast.
void HostCallbacks::shareClosed(const char* note) {
    eng::log("シェアポップアップ閉じてアプリ画面に戻ってきた");
    auto screen = ShownScreen::current();
    if (!screen) return;
    screen->postShareCallBack();
    if (note && *note) screen->showToast(state::gameText(note));
}

// Returns early because the screen's callback posts "movie_show" itself; falling through would
// post it twice.
void HostCallbacks::videoClosed() {
    if (auto screen = ShownScreen::current()) return screen->movieAdsCallBack();
    eng::log("android movie callback");  // between screens: the same notice, for whoever observes it
    eng::NotificationCenter::get().post("movie_show");
}

void HostCallbacks::rectangleClosed() { eng::NotificationCenter::get().post("close_rectangle"); }
