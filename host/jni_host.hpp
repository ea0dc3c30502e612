// The host of the game on a phone: every service is a static method of the host activity class,
// looked up by name and signature when it is called, with the texts converted to Java strings and
// every local reference released before the call returns. A method the class does not have (or
// has with another signature) is a no-op that answers its fallback: 0, false or an empty text.
// An exception thrown by the host is cleared; the game never sees it.
//
//   showShareDialogJava      (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
//   trackEvent               (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
//   showLocalNotification    (Ljava/lang/String;II)V      cancelLocalNotification  (I)V
//   showOpenUrl              (Ljava/lang/String;)V        (the store page is an address too)
//   getApiLevel              ()I                          canShowVideo  ()Z     showVideo  ()V
//   getUniqueId, getVersionNo  ()Ljava/lang/String;
//
// The activity calls into the game through the exported native functions below, on whatever
// thread it likes; each is handed to the game's main thread through the host's post function and
// reaches the host's Callbacks there. With no host alive a call is dropped.
#pragma once
#include <jni.h>

#include <functional>
#include <string>

#include "host/host.hpp"

namespace host {

class JniHost : public Host {
public:
    static constexpr const char* kActivityClass = "tmitter/game/HostActivity";
    using Post = std::function<void(std::function<void()>)>;  // runs the function on the main thread
    enum class HostCall { ShareClosed, VideoClosed, RectangleClosed };

    // The host activity is `className` ("a/b/C") of the VM; it is looked up once, here, on a
    // thread that sees the app's classes. The host's calls into the game go through `post`.
    JniHost(JavaVM* vm, const std::string& className, Post post);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    bool hasClass() const { return mClass != nullptr; }  // false: every call answers its fallback

    void showShareDialog(const std::string& text, const std::string& app, const std::string& image) override;
    void trackEvent(const std::string& category, const std::string& action, const std::string& label) override;
    void showLocalNotification(const std::string& message, int seconds, int id) override;
    void cancelLocalNotification(int id) override;
    void showOpenUrl(const std::string& url) override;
    void showStorePage(const std::string& packageName) override;
    int getApiLevel() override;
    std::string getUniqueId() override;
    std::string getVersionNo() override;
    bool canShowVideo() override;
    void showVideo() override;

    // From the native functions, on any thread: hands the call to the live host's main thread.
    static void hostCalled(HostCall call);

private:
    JNIEnv* env() const;  // the calling thread's, attaching it to the VM the first time
    // The static method, or null (with the lookup's exception cleared) when the class lacks it.
    jmethodID method(JNIEnv* env, const char* name, const char* signature) const;
    void callWithTexts(const char* name, const char* signature, const std::string& a, const std::string& b,
                       const std::string& c);
    std::string callForText(const char* name);
    static void deliver(HostCall call);  // on the main thread

    JavaVM* mVm;
    jclass mClass = nullptr;  // a global reference
    Post mPost;
};

}  // namespace host

// The activity's native methods (static, no arguments), named for kActivityClass.
extern "C" {
JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_postShareNotification(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_movieAdsCallBack(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_unityAdsCallBack(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_tmitter_game_HostActivity_appVadorCloseCallBack(JNIEnv*, jclass);
}
