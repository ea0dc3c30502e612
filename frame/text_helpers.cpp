// Labels drawn with the bitmap fonts, placeholders in story texts, and the rounded box.
#include "engine/draw_node.hpp"
#include "frame/common.hpp"

namespace {
constexpr float kFontSize = 50.0f;  // the size the bitmap fonts are authored at
}

eng::LabelPtr Common::createWithFont(const std::string& text, const std::string& font, int size) {
    auto label = eng::Label::createWithBMFont(font, text);
    label->setAlignment(eng::TextHAlignment::Left);
    label->setMaxLineWidth(0);
    label->setScale(float(size) / kFontSize);
    label->setColor(eng::Color3B::black());
    return label;
}

// Layout code stacks labels by their drawn height; the width stays the unscaled one.
void Common::setLabelHeight(const eng::LabelPtr& label, float size) {
    eng::Size s = label->getContentSize();
    label->setContentSize({s.width, s.height * size / kFontSize});
}

// Every occurrence replaced, searching on after the inserted text so it is never searched again.
std::string Common::strReplace(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string out = text;
    for (size_t p = out.find(from); p != std::string::npos; p = out.find(from, p)) {
        out.replace(p, from.size(), to);
        p += to.size();
    }
    return out;
}

// A filled rounded rectangle of 36 points: nine on a quarter circle at each corner, corner after
// corner around the rectangle, with its origin at the bottom left.
std::shared_ptr<eng::DrawNode> Common::getDrawBox(eng::Size size, double radius, eng::Color4B color) {
    static const double kCos[9] = {1, 0.9807852804032304, 0.9238795325112867, 0.8314696123025452,
                                   0.7071067811865476, 0.5555702330196022, 0.3826834323650898,
                                   0.19509032201612825, 0};
    const double w = size.width, h = size.height, r = radius;
    // Corner centres counter-clockwise from the bottom left, each with the direction its quarter starts at.
    const struct { double cx, cy; int quarter; } corners[4] = {
        {r, r, 2}, {w - r, r, 3}, {w - r, h - r, 0}, {r, h - r, 1}};
    std::vector<eng::Vec2> points;
    for (const auto& c : corners) {
        for (int i = 0; i < 9; ++i) {
            double cs = kCos[i], sn = kCos[8 - i];  // cos and sin of 11.25° × i
            double x = cs, y = sn;                   // rotate by the quarter
            for (int q = 0; q < c.quarter; ++q) std::swap(x, y), x = -x;
            points.push_back({float(c.cx + r * x), float(c.cy + r * y)});
        }
    }
    auto box = eng::DrawNode::create(2);
    box->drawPolygon(points, color, 1, color);
    return box;
}
