/*
 * Shows, replaces and closes desktop notifications through blocking D-Bus calls, and turns the
 * server's signals back into notice numbers. The first post connects and starts the signal thread;
 * each successful one stores the server's id in mShown, which withdraw uses to close the notice
 * and onSignal searches in the other direction. The caller's thread and the signal thread share
 * mShown and mClicked under mMutex, which is released before calls to the server and before the
 * click callback.
 */
#include "host/desktop_notices.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace host {

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
const char* const kDefaultAction = "default";

void signalArrived(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                   GVariant* params, gpointer self) {
    // The subscription names no single signal, so the parameter types are checked before
    // unpacking: g_variant_get needs a matching format. "&s" borrows the text from params, which
    // is enough because onSignal receives a std::string copy.
    guint32 serverId = 0;
    const gchar* action = "";
    if (g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) g_variant_get(params, "(u&s)", &serverId, &action);
    else if (g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) g_variant_get(params, "(uu)", &serverId, nullptr);
    else return;
    static_cast<DesktopNotices*>(self)->onSignal(name, serverId, action);
}

// The result is a floating reference, which g_variant_new takes over in post, so nobody unrefs it
// here.
GVariant* hintsFor(const NoticeLook& look) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(DesktopNotices::kAppId));
    g_variant_builder_add(&hints, "{sv}", "resident", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("im.received"));
    if (!look.image.empty()) g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(look.image.c_str()));
    return g_variant_builder_end(&hints);
}

// Takes ownership of the error and frees it; a null error prints "?".
void complain(const char* what, GError* error) {
    std::fprintf(stderr, "tmitter: %s: %s\n", what, error ? error->message : "?");
    if (error) g_error_free(error);
}

}  // namespace

DesktopNotices::DesktopNotices(std::function<void(int id)> clicked) : mClicked(std::move(clicked)) {}

DesktopNotices::~DesktopNotices() {
    if (mSignals.joinable()) {
        // The flag must be set before the wakeup: the thread may be blocked inside an iteration
        // and tests mStop only between iterations. After the join no callback can be using this
        // object, so the subscription, context and bus can go.
        mStop = true;
        g_main_context_wakeup(mContext);
        mSignals.join();
    }
    if (mSubscription) g_dbus_connection_signal_unsubscribe(mBus, mSubscription);
    if (mContext) g_main_context_unref(mContext);
    if (mBus) g_object_unref(mBus);
}

// The session bus and the server's signals, on first use. The signals are delivered on a thread
// that runs this object's own main context.
bool DesktopNotices::connect() {
    // A failed attempt is remembered, so later posts return at once without trying the bus again.
    // Nothing here is locked, so posts must not overlap.
    if (mBus || mFailed) return mBus != nullptr;
    GError* error = nullptr;
    mBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!mBus) {
        mFailed = true;
        complain("no desktop notifications (no session bus)", error);
        return false;
    }
    mContext = g_main_context_new();
    // GDBus delivers signals to the context that is the thread's default at the time of
    // subscribing, so the push has to surround the subscription.
    g_main_context_push_thread_default(mContext);
    mSubscription = g_dbus_connection_signal_subscribe(mBus, nullptr, kInterface, nullptr, kPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, signalArrived, this, nullptr);
    g_main_context_pop_thread_default(mContext);
    mSignals = std::thread([this] {
        while (!mStop) g_main_context_iteration(mContext, TRUE);
    });
    return true;
}

void DesktopNotices::post(int id, const std::string& message, const NoticeLook& look) {
    if (!connect()) return;
    withdraw(id);  // a notice of the same number replaces the one before
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", kDefaultAction);
    g_variant_builder_add(&actions, "s", "開啟");  // the label of the default action, where a server shows one
    // Both branches yield a temporary string, which the reference keeps alive to the end of the
    // function, so title.c_str() stays valid for the call.
    const std::string& title = look.title.empty() ? std::string(kAppName) : look.title;
    // The 0u asks the server to replace nothing, since withdraw has already closed the earlier
    // notice. Each "@" inserts a ready-made GVariant.
    GVariant* args = g_variant_new("(susss@as@a{sv}i)", kAppName, 0u, kAppId, title.c_str(), message.c_str(),
                                   g_variant_builder_end(&actions), hintsFor(look), 0);  // 0: never expires
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(mBus, kService, kPath, kInterface, "Notify", args,
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, &error);
    // Without a reply nothing enters mShown, so a later withdraw of this number does nothing.
    if (!reply) {
        std::string what = "the notice " + std::to_string(id) + " could not be shown";
        complain(what.c_str(), error);
        return;
    }
    guint32 serverId = 0;
    g_variant_get(reply, "(u)", &serverId);
    g_variant_unref(reply);
    std::lock_guard<std::mutex> lock(mMutex);
    mShown[id] = serverId;
}

void DesktopNotices::withdraw(int id) {
    unsigned serverId = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mShown.find(id);
        // Also covers a withdraw before any connection: mShown is then empty, and mBus is not
        // touched while null.
        if (it == mShown.end()) return;
        serverId = it->second;
        // Erased before the call, so the closing signal that follows finds no entry, and a failed
        // call is not repeated.
        mShown.erase(it);
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(mBus, kService, kPath, kInterface, "CloseNotification",
                                                  g_variant_new("(u)", serverId), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, &error);
    if (reply) g_variant_unref(reply);
    else complain("a notice could not be withdrawn", error);
}

void DesktopNotices::forgetClicks() {
    std::lock_guard<std::mutex> lock(mMutex);
    mClicked = nullptr;
}

void DesktopNotices::onSignal(const std::string& name, unsigned serverId, const std::string& action) {
    int id = 0;
    std::function<void(int)> clicked;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Copied under the lock and called after it is released, so the callback may take mMutex
        // itself, for instance through forgetClicks.
        clicked = mClicked;
        for (auto it = mShown.begin(); it != mShown.end(); ++it) {
            // With mShown holding 5 → 42, a default action on 42 calls clicked(5) and keeps the
            // entry, while a close of 42 erases it. An unknown server id leaves id at 0, and
            // nothing is called.
            if (it->second != serverId) continue;
            id = it->first;
            if (name == "NotificationClosed") mShown.erase(it);  // the player or the server closed it
            break;
        }
    }
    if (id != 0 && name == "ActionInvoked" && action == kDefaultAction && clicked) clicked(id);
}

}  // namespace host
