// Where a choice's words stand on its button (btn_choice.png, 600 × 86): centred, clear of the
// hint picture in the button's right 60 points (and as far from the left edge), in the 22-point
// face with lines 60 apart before scaling. The resource check measures every choice of every
// edition against this box.
#pragma once

namespace choice_box {

constexpr float kTextSize = 22;
constexpr float kWidth = 480;   // the lines wrap at this width on screen
constexpr float kHeight = 86;   // the button's height: the lines must stand inside it
constexpr float kLineHeight = 60;  // unscaled, as Common::getLineHeight(22)

}  // namespace choice_box
