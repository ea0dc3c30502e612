// The application object: what the game does when the platform starts it, sends it to the
// background and brings it back.
#pragma once
#include <string>

class AppMain {
public:
    static AppMain* getInstance();
    virtual ~AppMain() = default;

    void applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Follower-answer waits and their notices while the game is away.
    virtual void localNotificationCancel();
    virtual void setLocalNotification();
    virtual void timerCalculation();
    virtual int getDateHour(int seconds);

    bool isWaitReply(int follower);
    int getClassId(const std::string& code);
    static void loadMorvixCallBack(int status);
    // The ad configuration that came while the game's files were still arriving, applied now.
    static void applyWaitingMorvix();

private:
    void resetGauges();
};
