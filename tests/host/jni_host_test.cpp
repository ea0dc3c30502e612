// The phone's host bridge against a real Java VM: the tests' own host classes
// (tests/fixtures/jni) stand in for the activity. -Xcheck:jni watches every call; what the VM
// prints is kept, and any warning of it (a leaked local reference, an exception left pending)
// fails the test.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/jni_host.hpp"

namespace {

std::mutex gVmOutputMutex;
std::string gVmOutput;

jint JNICALL keepVmOutput(FILE*, const char* format, va_list args) {
    char line[4096];
    int n = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(gVmOutputMutex);
    gVmOutput += line;
    return n;
}

std::string vmOutput() {
    std::lock_guard<std::mutex> lock(gVmOutputMutex);
    return gVmOutput;
}

// One VM for the process (a VM cannot be made twice), never destroyed.
JavaVM* javaVm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + TM_JNI_CLASSES;
        std::string library = std::string("-Dtmitter.jni.library=") + TM_JNI_LIBRARY;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>(library.c_str()), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&keepVmOutput)}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = jint(std::size(options));
        args.options = options;
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
        return made;
    }();
    return vm;
}

JNIEnv* javaEnv() {
    JNIEnv* env = nullptr;
    javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

// The test's own calls into the VM check for exceptions as the bridge must (-Xcheck:jni insists).
bool threw(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "the stand-in activity threw";
    return true;
}

// A static method of the stand-in activity, called from the test itself.
std::string callStandIn(const char* name, const char* signature) {
    JNIEnv* env = javaEnv();
    jclass cls = env->FindClass(host::JniHost::kActivityClass);
    if (threw(env)) return {};
    jmethodID m = env->GetStaticMethodID(cls, name, signature);
    std::string out;
    if (threw(env)) {
    } else if (std::string(signature).ends_with(")V")) {
        env->CallStaticVoidMethod(cls, m);
        threw(env);
    } else if (auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, m)); !threw(env)) {
        const char* chars = env->GetStringUTFChars(text, nullptr);  // the records are plain ASCII
        out = chars;
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(cls);
    return out;
}

std::string takeCalls() { return callStandIn("takeCalls", "()Ljava/lang/String;"); }

// The game's main thread: what the host posts waits here until the test runs it.
struct MainThread {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;

    host::JniHost::Post post() {
        return [this](std::function<void()> fn) {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(fn));
        };
    }
    size_t drain() {
        std::vector<std::function<void()>> items;
        {
            std::lock_guard<std::mutex> lock(mutex);
            items.swap(queue);
        }
        for (auto& fn : items) fn();
        return items.size();
    }
};

class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(javaVm(), nullptr) << "no Java VM";
        mOutputBefore = vmOutput().size();
    }
    void TearDown() override {
        EXPECT_FALSE(javaEnv()->ExceptionCheck()) << "an exception was left pending";
        std::string out = vmOutput().substr(mOutputBefore);  // what the VM said during this test
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }
    MainThread main;
    size_t mOutputBefore = 0;
};

}  // namespace

TEST_F(JniHostTest, CallsEveryHostMethodByItsNameAndSignature) {
    host::JniHost h(javaVm(), host::JniHost::kActivityClass, main.post());
    ASSERT_TRUE(h.hasClass());
    struct Row {
        std::function<void()> call;
        const char* javaSaw;
    };
    const std::vector<Row> rows = {
        {[&] { h.showShareDialog("炎上😀 #tmitter", "twitter.android", "shareimg.jpg"); },
         "showShareDialogJava(\\u708e\\u4e0a\\ud83d\\ude00 #tmitter, twitter.android, shareimg.jpg)"},
        {[&] { h.trackEvent("ユーザ情報", "プレイ状況", "トゥルーエンド"); },
         "trackEvent(\\u30e6\\u30fc\\u30b6\\u60c5\\u5831, \\u30d7\\u30ec\\u30a4\\u72b6\\u6cc1, "
         "\\u30c8\\u30a5\\u30eb\\u30fc\\u30a8\\u30f3\\u30c9)"},
        // A NUL byte, a byte that is no UTF-8, an overlong '/', a cut-off sequence.
        {[&] { h.trackEvent(std::string("a\0b", 3), "\xff", "\xc0\xaf|\xe7\x82"); },
         "trackEvent(a\\u0000b, \\ufffd, \\ufffd|\\ufffd)"},
        {[&] { h.showLocalNotification("返事が来たよ", 180, 3); },
         "showLocalNotification(\\u8fd4\\u4e8b\\u304c\\u6765\\u305f\\u3088, 180, 3)"},
        {[&] { h.cancelLocalNotification(3); }, "cancelLocalNotification(3)"},
        {[&] { h.showOpenUrl("https://example.com/a?b=c&d=e"); }, "showOpenUrl(https://example.com/a?b=c&d=e)"},
        {[&] { h.showStorePage("com.example.tmitter"); },
         "showOpenUrl(https://play.google.com/store/apps/details?id=com.example.tmitter)"},
        {[&] { EXPECT_EQ(h.getApiLevel(), 29); }, "getApiLevel()"},
        {[&] { EXPECT_EQ(h.getUniqueId(), "device-炎😀"); }, "getUniqueId()"},
        {[&] { EXPECT_EQ(h.getVersionNo(), "1.0.3"); }, "getVersionNo()"},
        {[&] { EXPECT_TRUE(h.canShowVideo()); }, "canShowVideo()"},
        {[&] { h.showVideo(); }, "showVideo()"},
    };
    for (const auto& row : rows) {
        row.call();
        EXPECT_FALSE(javaEnv()->ExceptionCheck());
        EXPECT_EQ(takeCalls(), row.javaSaw);
    }
}

TEST_F(JniHostTest, WhatTheHostThrowsIsClearedAndTheNextCallWorks) {
    host::JniHost h(javaVm(), host::JniHost::kActivityClass, main.post());
    h.trackEvent("throw", "a", "b");
    EXPECT_FALSE(javaEnv()->ExceptionCheck());
    EXPECT_EQ(h.getApiLevel(), 29);
    EXPECT_EQ(takeCalls(), "trackEvent(throw, a, b)\ngetApiLevel()");
}

TEST_F(JniHostTest, AClassWithoutTheMethodsAnswersEveryFallback) {
    for (const char* cls : {"tmitter/game/BareActivity", "tmitter/game/NoSuchActivity"}) {
        host::JniHost h(javaVm(), cls, main.post());
        EXPECT_EQ(h.hasClass(), std::string(cls).ends_with("BareActivity")) << cls;
        h.showShareDialog("text", "line.android", "shareimg.jpg");
        h.trackEvent("a", "b", "c");
        h.showLocalNotification("m", 1, 1);
        h.cancelLocalNotification(1);
        h.showOpenUrl("https://example.com");
        h.showStorePage("com.example.tmitter");
        h.showVideo();
        EXPECT_EQ(h.getApiLevel(), 0) << cls;  // BareActivity's getApiLevel returns a long
        EXPECT_EQ(h.getUniqueId(), "") << cls;
        EXPECT_EQ(h.getVersionNo(), "") << cls;
        EXPECT_FALSE(h.canShowVideo()) << cls;
        EXPECT_FALSE(javaEnv()->ExceptionCheck()) << cls;
    }
    EXPECT_EQ(takeCalls(), "") << "nothing reached the real activity class";
}

// Local references not released pile up in the thread's frame until -Xcheck:jni warns.
TEST_F(JniHostTest, ManyCallsLeaveNoLocalReferenceBehind) {
    host::JniHost h(javaVm(), host::JniHost::kActivityClass, main.post());
    for (int i = 0; i < 200; ++i) {
        h.showShareDialog("text", "twitter.android", "shareimg.jpg");
        h.getUniqueId();
    }
    takeCalls();
    EXPECT_EQ(vmOutput().find("local refs", mOutputBefore), std::string::npos) << vmOutput();
}

TEST_F(JniHostTest, TheActivitysCallsReachTheGameOnItsMainThread) {
    host::JniHost h(javaVm(), host::JniHost::kActivityClass, main.post());
    std::vector<std::string> heard;
    auto mainId = std::this_thread::get_id();
    auto note = [&](std::string what) {
        EXPECT_EQ(std::this_thread::get_id(), mainId) << what;
        heard.push_back(std::move(what));
    };
    h.setCallbacks({[&](const std::string& n) { note("share closed [" + n + "]"); }, [&] { note("video closed"); },
                    [&] { note("rectangle closed"); }, {}});

    callStandIn("closeEverything", "()V");  // the activity's own thread calls the native functions
    EXPECT_TRUE(heard.empty()) << "nothing runs before the main thread takes it";
    EXPECT_EQ(main.drain(), 4u);
    EXPECT_EQ(heard, (std::vector<std::string>{"share closed []", "video closed", "video closed", "rectangle closed"}));
}

TEST_F(JniHostTest, ACallWithNoHostAliveIsDropped) {
    {
        host::JniHost h(javaVm(), host::JniHost::kActivityClass, main.post());
        callStandIn("closeEverything", "()V");
    }  // the host goes before the main thread runs what it posted
    EXPECT_EQ(main.drain(), 4u);  // each finds no host and does nothing
    callStandIn("closeEverything", "()V");
    EXPECT_EQ(main.drain(), 0u);
}
