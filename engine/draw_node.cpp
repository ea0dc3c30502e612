/*
 * Stores shapes as they are added and replays them in that order on each draw, with a closed
 * shape's fill beneath its outline.
 */
#include "engine/draw_node.hpp"

#include "engine/renderer.hpp"

namespace eng {

namespace {
// The products are computed as int, so they do not wrap at 255: alpha 200 at opacity 128 gives
// 25600 / 255, cut to 100.
Color4B tinted(Color4B c, uint8_t opacity, Color3B color) {
    return {uint8_t(c.r * color.r / 255), uint8_t(c.g * color.g / 255), uint8_t(c.b * color.b / 255),
            uint8_t(c.a * opacity / 255)};
}
}  // namespace

void DrawNode::drawPolygon(const std::vector<Vec2>& points, Color4B fill, float borderWidth, Color4B border) {
    if (points.size() < 2) return;
    mShapes.push_back({points, fill, borderWidth, border, true});
}

void DrawNode::drawLine(Vec2 from, Vec2 to, Color4B color) {
    // The width is copied now, so a later setLineWidth affects only new lines.
    mShapes.push_back({{from, to}, {0, 0, 0, 0}, mLineWidth, color, false});
}

// Each edge is a band of the border's width centred on the edge; a thin one is a plain line.
void DrawNode::drawOutline(Renderer& r, const Shape& s, const Affine& world, Color4B c) const {
    if (s.borderWidth <= 1) return r.drawPolyline(s.points, s.closed, world, c);
    // An open shape has no edge from its last point to its first; for a closed one, % n wraps
    // round to make it.
    size_t n = s.points.size(), edges = s.closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        Vec2 a = s.points[i], b = s.points[(i + 1) % n];
        Vec2 d = b - a;
        float len = d.length();
        // Coinciding points give no direction, and the division below would be by zero.
        if (len == 0) continue;
        // The edge turned a quarter and scaled to half the width: edge (10, 0) with width 4 gives
        // (0, 2), a band reaching 2 to either side.
        Vec2 side = Vec2{-d.y, d.x} * (s.borderWidth / 2 / len);
        r.fillPolygon({a + side, b + side, b - side, a - side}, world, c);
    }
}

void DrawNode::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    for (const auto& s : mShapes) {
        if (s.closed) r.fillPolygon(s.points, world, tinted(s.fill, opacity, color));
        if (s.borderWidth > 0) drawOutline(r, s, world, tinted(s.border, opacity, color));
    }
}

}  // namespace eng
