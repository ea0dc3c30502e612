// A node that draws shapes given in its own space: filled convex polygons with an outline, lines.
#pragma once
#include <memory>
#include <vector>

#include "engine/node.hpp"

namespace eng {

class DrawNode : public Node {
public:
    explicit DrawNode(float defaultLineWidth = 2) : mLineWidth(defaultLineWidth) {}
    static std::shared_ptr<DrawNode> create(float defaultLineWidth = 2) {
        return std::make_shared<DrawNode>(defaultLineWidth);
    }

    // points form a convex polygon; a border of width 0 is not drawn.
    void drawPolygon(const std::vector<Vec2>& points, Color4B fill, float borderWidth, Color4B border);
    void drawLine(Vec2 from, Vec2 to, Color4B color);  // at the default line width
    void clear() { mShapes.clear(); }
    void setLineWidth(float w) { mLineWidth = w; }
    float getLineWidth() const { return mLineWidth; }

    struct Shape {
        std::vector<Vec2> points;
        Color4B fill{0, 0, 0, 0};
        float borderWidth = 0;
        Color4B border{0, 0, 0, 0};
        bool closed = true;
    };
    const std::vector<Shape>& getShapes() const { return mShapes; }

    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;
    bool drawsInsideBox() const override { return false; }

private:
    void drawOutline(Renderer& r, const Shape& s, const Affine& world, Color4B c) const;

    std::vector<Shape> mShapes;
    float mLineWidth;
};
using DrawNodePtr = std::shared_ptr<DrawNode>;

}  // namespace eng
