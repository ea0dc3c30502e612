// The tags and z-orders of the nodes a screen holds, in one table: the code finds the header, the
// list or a dialog by tag, and the scripted play names them the same way ("#2003/btnOpen").
// Kept below the frame so that the services' own overlays take their place in the same order.
#pragma once

namespace tags {
// Children of the screen.
inline constexpr int kMainList = 2000;
inline constexpr int kHeader = 2001;
inline constexpr int kFooter = 2002;
inline constexpr int kReplyBar = 2003;
inline constexpr int kFireGauge = 2004;
inline constexpr int kHomeCover = 2005;      // the home page's cover strip pinned under the header
inline constexpr int kDialog = 1005;         // every dialog and the profile editor
inline constexpr int kTouchBlocker = 5010;   // swallows taps while a reply plays out
inline constexpr int kPictureViewer = 5011;  // a post's picture enlarged over the screen
inline constexpr int kToast = 5020;          // a short note that goes by itself
inline constexpr int kTutorialArrow = 300;   // on the screen (timeline) or in the reply bar
// Children of the header.
inline constexpr int kBackBadge = 1000;      // the back button's badge
inline constexpr int kReplyStatus = 1000;    // inside the header's "spriteStatus": the speed gauge
// The profile editor's two text boxes.
inline constexpr int kNameBox = 0;
inline constexpr int kIdBox = 1;
}  // namespace tags

namespace zorder {
inline constexpr int kMainList = 5;
inline constexpr int kTutorialArrow = 6;
inline constexpr int kHomeCover = 6;
inline constexpr int kHeaderFooter = 10;
inline constexpr int kHomeBack = 10;         // the home page's back arrow, where the header would be
inline constexpr int kReplyBar = 10;
inline constexpr int kFireGauge = 10;
inline constexpr int kReplyEffect = 11;      // the fire of a pick, over the bar
inline constexpr int kDialog = 15;
inline constexpr int kTouchBlocker = 110;
inline constexpr int kPictureViewer = 110;
inline constexpr int kToast = 120;           // over dialogs and blockers: it takes no touch itself
inline constexpr int kFooterFire = 999;      // the flames over the footer at a flaming end
inline constexpr int kStartupNotice = 1000;  // on the scene, above every screen
inline constexpr int kHouseVideo = 100000;   // on the scene, above everything
}  // namespace zorder
