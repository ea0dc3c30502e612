#include "host/jni_host.hpp"

#include <cstdio>
#include <mutex>

#include "host/jni_text.hpp"
#include "host/store_page.hpp"

namespace host {

namespace {

const char* const kThreeTexts = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char* const kTextResult = "()Ljava/lang/String;";

// The host the native functions reach. Set and cleared on the main thread; read from any thread
// under the lock, so a call from the activity never meets a host half destroyed.
std::mutex gLiveMutex;
JniHost* gLive = nullptr;

// Clears a pending exception, so the next call into the VM starts clean; true if there was one.
// What a host method threw is described (its stack trace on the VM's error stream); a failed
// lookup is only the answer "not there".
bool clearException(JNIEnv* env, bool describe = true) {
    if (!env->ExceptionCheck()) return false;
    if (describe) env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

// A Java string made from a game text, deleted with the scope.
class LocalText {
public:
    LocalText(JNIEnv* env, const std::string& text) : mEnv(env), mRef(JniText::toJava(env, text)) {}
    ~LocalText() {
        if (mRef) mEnv->DeleteLocalRef(mRef);
    }
    LocalText(const LocalText&) = delete;
    LocalText& operator=(const LocalText&) = delete;
    jstring get() const { return mRef; }

private:
    JNIEnv* mEnv;
    jstring mRef;
};

}  // namespace

JniHost::JniHost(JavaVM* vm, const std::string& className, Post post) : mVm(vm), mPost(std::move(post)) {
    if (JNIEnv* e = env()) {
        jclass local = e->FindClass(className.c_str());
        if (clearException(e, false) || !local) {
            std::fprintf(stderr, "tmitter: no host activity class %s\n", className.c_str());
        } else {
            mClass = static_cast<jclass>(e->NewGlobalRef(local));
            e->DeleteLocalRef(local);
        }
    }
    std::lock_guard<std::mutex> lock(gLiveMutex);
    gLive = this;
}

JniHost::~JniHost() {
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        if (gLive == this) gLive = nullptr;
    }
    if (JNIEnv* e = mClass ? env() : nullptr) e->DeleteGlobalRef(mClass);
}

JNIEnv* JniHost::env() const {
    if (!mVm) return nullptr;
    JNIEnv* e = nullptr;
    jint got = mVm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (got == JNI_EDETACHED) {
        // The game's main thread stays attached for the life of the process.
#ifdef __ANDROID__
        if (mVm->AttachCurrentThread(&e, nullptr) != JNI_OK) return nullptr;
#else
        if (mVm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
#endif
    } else if (got != JNI_OK) {
        return nullptr;
    }
    return e;
}

jmethodID JniHost::method(JNIEnv* e, const char* name, const char* signature) const {
    if (!mClass) return nullptr;
    jmethodID m = e->GetStaticMethodID(mClass, name, signature);
    if (clearException(e, false) || !m) return nullptr;  // NoSuchMethodError: the host lacks it
    return m;
}

// ---- the game's calls into the host

void JniHost::callWithTexts(const char* name, const char* signature, const std::string& a, const std::string& b,
                            const std::string& c) {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, name, signature) : nullptr;
    if (!m) return;
    LocalText ja(e, a), jb(e, b), jc(e, c);
    if (!ja.get() || !jb.get() || !jc.get()) return;
    e->CallStaticVoidMethod(mClass, m, ja.get(), jb.get(), jc.get());
    clearException(e);
}

void JniHost::showShareDialog(const std::string& text, const std::string& app, const std::string& image) {
    callWithTexts("showShareDialogJava", kThreeTexts, text, app, image);
}

void JniHost::trackEvent(const std::string& category, const std::string& action, const std::string& label) {
    callWithTexts("trackEvent", kThreeTexts, category, action, label);
}

void JniHost::showLocalNotification(const std::string& message, int seconds, int id) {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "showLocalNotification", "(Ljava/lang/String;II)V") : nullptr;
    if (!m) return;
    LocalText text(e, message);
    if (!text.get()) return;
    e->CallStaticVoidMethod(mClass, m, text.get(), jint(seconds), jint(id));
    clearException(e);
}

void JniHost::cancelLocalNotification(int id) {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "cancelLocalNotification", "(I)V") : nullptr;
    if (!m) return;
    e->CallStaticVoidMethod(mClass, m, jint(id));
    clearException(e);
}

void JniHost::showOpenUrl(const std::string& url) {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "showOpenUrl", "(Ljava/lang/String;)V") : nullptr;
    if (!m) return;
    LocalText text(e, url);
    if (!text.get()) return;
    e->CallStaticVoidMethod(mClass, m, text.get());
    clearException(e);
}

void JniHost::showStorePage(const std::string& packageName) { showOpenUrl(storePageUrl(packageName)); }

int JniHost::getApiLevel() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "getApiLevel", "()I") : nullptr;
    if (!m) return 0;
    jint level = e->CallStaticIntMethod(mClass, m);
    return clearException(e) ? 0 : int(level);
}

std::string JniHost::callForText(const char* name) {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, name, kTextResult) : nullptr;
    if (!m) return {};
    auto text = static_cast<jstring>(e->CallStaticObjectMethod(mClass, m));
    if (clearException(e)) return {};
    std::string out = JniText::fromJava(e, text);
    if (text) e->DeleteLocalRef(text);
    return out;
}

std::string JniHost::getUniqueId() { return callForText("getUniqueId"); }
std::string JniHost::getVersionNo() { return callForText("getVersionNo"); }

bool JniHost::canShowVideo() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "canShowVideo", "()Z") : nullptr;
    if (!m) return false;
    jboolean ready = e->CallStaticBooleanMethod(mClass, m);
    return !clearException(e) && ready == JNI_TRUE;
}

void JniHost::showVideo() {
    JNIEnv* e = env();
    jmethodID m = e ? method(e, "showVideo", "()V") : nullptr;
    if (!m) return;
    e->CallStaticVoidMethod(mClass, m);
    clearException(e);
}

// ---- the host's calls into the game

void JniHost::hostCalled(HostCall call) {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    if (gLive && gLive->mPost) gLive->mPost([call] { deliver(call); });
}

// The host that posted may be gone by now (main thread: nothing can destroy it meanwhile).
void JniHost::deliver(HostCall call) {
    JniHost* live;
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        live = gLive;
    }
    if (!live) return;
    const Callbacks& c = live->callbacks();
    switch (call) {
        case HostCall::ShareClosed:
            if (auto fn = c.shareClosed) fn("");  // the phone's own sheet has said what happened
            break;
        case HostCall::VideoClosed:
            if (auto fn = c.videoClosed) fn();
            break;
        case HostCall::RectangleClosed:
            if (auto fn = c.rectangleClosed) fn();
            break;
    }
}

}  // namespace host

using host::JniHost;

extern "C" {

JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_postShareNotification(JNIEnv*, jclass) {
    JniHost::hostCalled(JniHost::HostCall::ShareClosed);
}

JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_movieAdsCallBack(JNIEnv*, jclass) {
    JniHost::hostCalled(JniHost::HostCall::VideoClosed);
}

JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_unityAdsCallBack(JNIEnv*, jclass) {
    JniHost::hostCalled(JniHost::HostCall::VideoClosed);
}

JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_appVadorCloseCallBack(JNIEnv*, jclass) {
    JniHost::hostCalled(JniHost::HostCall::RectangleClosed);
}

}  // extern "C"
