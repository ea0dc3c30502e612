// Sharing through the host: the header's share button and my page's share buttons.
// Without a host (a test with none) nothing is shared.
#pragma once

namespace ext {

class AppShare {
public:
    // Offers `text` with the picture file `image` to the app of `type`: 0 "twitter.android",
    // 1 "facebook.katana", 2 "line.android"; any other type shares nothing. The host reports the
    // sheet's closing through its share callback.
    static void showShareDialog(const char* text, int type, const char* image);
    static const char* appOf(int type);  // the target app of a share type; null for an unknown type
};

}  // namespace ext
