// Analytics events through the host ("ユーザ情報" / "プレイ状況" / what happened).
#pragma once

namespace ext {

class GoogleAnalytics {
public:
    // Sends the event; `value` is not passed on (the host's event call takes three texts).
    static void trackEvent(const char* category, const char* action, const char* label, int value = 0);
};

}  // namespace ext
