// Sections: pictures · plain nodes · text · widgets · the list of types.
#include "engine/layout_node_types.hpp"

#include <algorithm>
#include <iterator>

#include "engine/label.hpp"
#include "engine/layout_loader.hpp"
#include "engine/particle_system.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_list_view.hpp"
#include "engine/ui_progress_bar.hpp"
#include "engine/ui_scroll_view.hpp"
#include "engine/ui_text_field.hpp"

namespace eng {

namespace {

// ---- pictures: a name is a frame of a loaded sprite sheet when one has it, else a picture file

TextureResType pictureKind(const std::string& name) {
    // The sheets are searched at the moment of the call, so a sheet has to be loaded before the
    // layout is built; otherwise the same name is taken for a picture file.
    return SpriteFrameCache::get().find(name) ? TextureResType::Plist : TextureResType::Local;
}

// An empty name leaves the sprite as it was created, so a layout may hold a sprite without a
// picture.
void setPicture(Sprite& s, const std::string& name) {
    if (name.empty()) return;
    if (pictureKind(name) == TextureResType::Plist) s.setSpriteFrame(name);
    else s.setTexture(name);
}

// ---- plain nodes

NodePtr makeNode(const PropertyReader&) { return Node::create(); }

NodePtr makeSprite(const PropertyReader& r) {
    auto s = Sprite::create();
    setPicture(*s, r.getString("picture"));
    s->setFlippedX(r.getBool("flipX"));
    s->setFlippedY(r.getBool("flipY"));
    return s;
}

// No property is read here: the layer starts opaque white with a default size, and anything else
// has to be set on it after it is made.
NodePtr makeLayerColor(const PropertyReader&) { return LayerColor::create({255, 255, 255, 255}, {}); }

NodePtr makeParticle(const PropertyReader& r) {
    std::string file = r.getString("file");
    // Unlike a sprite's picture, the file is required, so an empty name is reported against this
    // property.
    if (file.empty()) r.fail("file", "is missing");
    ParticleConfig c;
    std::string error;
    // An unreadable file ends the making of the node with an exception; where() goes in front so
    // that the message names the place in the layout as well as the cause.
    if (!ParticleConfig::readFile(file, c, &error)) throw PropertyError(r.where() + ": " + error);
    auto p = ParticleSystem::create(c);
    if (!r.getBool("active", true)) p->stopSystem();
    p->setAutoRemoveOnFinish(r.getBool("autoRemove"));
    return p;
}

// A bar filled by a percentage from one edge.
NodePtr makeProgressBar(const PropertyReader& r) {
    auto picture = Sprite::create();
    setPicture(*picture, r.getString("picture"));
    auto bar = ProgressBar::create(picture);
    std::string fill = r.getChoice("fill", {"fromLeft", "fromRight", "fromBottom", "fromTop"}, "fromLeft");
    bool across = fill == "fromLeft" || fill == "fromRight";
    // The change rate picks the axis the bar grows along and the midpoint the edge it grows from.
    // For "fromRight" they are (1, 0) and (1, 0.5): the width changes and the right edge stays
    // put.
    bar->setBarChangeRate(across ? Vec2(1, 0) : Vec2(0, 1));
    bar->setMidpoint(fill == "fromLeft" ? Vec2(0, 0.5f) : fill == "fromRight" ? Vec2(1, 0.5f)
                     : fill == "fromBottom" ? Vec2(0.5f, 0) : Vec2(0.5f, 1));
    bar->setPercentage(r.getFloat("percent", 100));
    return bar;
}

// ---- text

// A text written in the layout, or the words the game's table has for its key ("textKey").
std::string wordsOf(const PropertyReader& r, const std::string& property) {
    // The key wins when both are written: for "title", a "titleKey" in the layout is looked up in
    // the table and "title" itself is not read.
    std::string key = property + "Key";
    if (r.has(key)) return LayoutLoader::lookUpText(r.getString(key));
    return r.getString(property);
}

// Lets a maker tell words left out from words written as empty, so that it sets a text only when
// the layout gives one in either form.
bool hasWords(const PropertyReader& r, const std::string& property) { return r.has(property) || r.has(property + "Key"); }

NodePtr makeLabel(const PropertyReader& r) {
    std::string text = wordsOf(r, "text");
    std::string font = r.getString("font");
    // The size and boldness count for a system font alone; with a bitmap font named, "fontSize"
    // and "bold" are not read.
    auto l = font.empty() ? Label::createWithSystemFont(text, r.getFloat("fontSize", 24), r.getBool("bold"))
                          : Label::createWithBMFont(font, text);
    std::string h = r.getChoice("align", {"left", "center", "right"}, "left");
    std::string v = r.getChoice("valign", {"top", "center", "bottom"}, "top");
    l->setAlignment(h == "left" ? TextHAlignment::Left : h == "center" ? TextHAlignment::Center : TextHAlignment::Right,
                    v == "top" ? TextVAlignment::Top : v == "center" ? TextVAlignment::Center : TextVAlignment::Bottom);
    // These are set only when written, so a label without them keeps the values it was created
    // with.
    if (r.has("maxWidth")) l->setMaxLineWidth(r.getFloat("maxWidth"));
    if (r.has("lineHeight")) l->setLineHeight(r.getFloat("lineHeight"));
    if (r.has("dimensions")) {
        Size d = r.getSize("dimensions");
        l->setDimensions(d.width, d.height);
    }
    return l;
}

// ---- widgets

void setWidgetProperties(const PropertyReader& r, Widget& w) {
    // Each switch is touched only when the layout names it. Reading it without the test would
    // replace the widget class's own default with the reader's.
    if (r.has("touchEnabled")) w.setTouchEnabled(r.getBool("touchEnabled"));
    if (r.has("swallowTouches")) w.setSwallowTouches(r.getBool("swallowTouches"));
    if (r.has("enabled")) w.setEnabled(r.getBool("enabled"));
}

// Shared by panels and, through setScrollProperties, by scroll and list views, so a property added
// here reaches all three.
void setPanelProperties(const PropertyReader& r, Layout& p) {
    if (r.has("bgColor")) {
        p.setBackgroundColorType(Layout::BackgroundColorType::Solid);
        p.setBackgroundColor(r.getColor3("bgColor"));
    }
    // Clamped before narrowing to a byte: 300 becomes 255, where a bare cast would wrap it to 44,
    // and -1 becomes 0 instead of 255.
    if (r.has("bgOpacity")) p.setBackgroundColorOpacity(uint8_t(std::clamp(r.getInt("bgOpacity"), 0, 255)));
    setWidgetProperties(r, p);
}

NodePtr makePanel(const PropertyReader& r) {
    auto p = Layout::create();
    setPanelProperties(r, *p);
    return p;
}

NodePtr makeButton(const PropertyReader& r) {
    auto b = Button::create();
    std::string normal = r.getString("normal");
    // Each state finds its own picture kind, so one button can mix sheet frames and picture files.
    // A state with an empty name is left unloaded.
    if (!normal.empty()) b->loadTextureNormal(normal, pictureKind(normal));
    std::string pressed = r.getString("pressed");
    if (!pressed.empty()) b->loadTexturePressed(pressed, pictureKind(pressed));
    std::string disabled = r.getString("disabled");
    if (!disabled.empty()) b->loadTextureDisabled(disabled, pictureKind(disabled));
    if (r.has("titleFont")) b->setTitleFontName(r.getString("titleFont"));
    if (r.has("titleSize")) b->setTitleFontSize(r.getFloat("titleSize"));
    if (r.has("titleColor")) b->setTitleColor(r.getColor3("titleColor"));
    if (hasWords(r, "title")) b->setTitleText(wordsOf(r, "title"));
    b->setPressedActionEnabled(r.getBool("pressedZoom"));
    setWidgetProperties(r, *b);
    return b;
}

// Size first: a scroll view's inner container is never smaller than the view.
void setScrollProperties(const PropertyReader& r, ScrollView& v) {
    if (r.has("size")) v.setContentSize(r.getSize("size"));
    if (r.has("innerSize")) v.setInnerContainerSize(r.getSize("innerSize"));
    if (r.has("bounce")) v.setBounceEnabled(r.getBool("bounce"));
    if (r.has("inertia")) v.setInertiaScrollEnabled(r.getBool("inertia"));
    if (r.has("scrollBar")) v.setScrollBarEnabled(r.getBool("scrollBar"));
    setPanelProperties(r, v);
}

NodePtr makeScrollView(const PropertyReader& r) {
    auto v = ScrollView::create();
    std::string d = r.getChoice("direction", {"vertical", "horizontal", "both", "none"}, "vertical");
    // The last branch stands for "none", the one choice left after the three tests; a new
    // direction needs both a word in the list above and a test here.
    v->setDirection(d == "vertical"     ? ScrollView::Direction::Vertical
                    : d == "horizontal" ? ScrollView::Direction::Horizontal
                    : d == "both"       ? ScrollView::Direction::Both
                                        : ScrollView::Direction::None);
    setScrollProperties(r, *v);
    return v;
}

NodePtr makeListView(const PropertyReader& r) {
    auto v = ListView::create();
    // Called for getChoice's check alone, with "vertical" as the single accepted word; there is no
    // direction to pass on.
    r.getChoice("direction", {"vertical"}, "vertical");  // items always stack from the top down
    if (r.has("itemsMargin")) v->setItemsMargin(r.getFloat("itemsMargin"));
    std::string g = r.getChoice("gravity", {"left", "center", "right"}, "center");
    v->setGravity(g == "left" ? ListView::Gravity::Left : g == "center" ? ListView::Gravity::Center
                                                                        : ListView::Gravity::Right);
    setScrollProperties(r, *v);
    return v;
}

NodePtr makeTextField(const PropertyReader& r) {
    std::string background = r.getString("background");
    // The size and background are needed to create the field, so they are read before everything
    // else and not set afterwards.
    auto f = TextField::create(r.getSize("size"), background, pictureKind(background));
    if (r.has("font")) f->setFontName(r.getString("font"));
    if (r.has("fontSize")) f->setFontSize(r.getFloat("fontSize"));
    if (r.has("textColor")) f->setTextColor(r.getColor3("textColor"));
    if (hasWords(r, "placeholder")) f->setPlaceholder(wordsOf(r, "placeholder"));
    if (r.has("placeholderColor")) f->setPlaceholderColor(r.getColor3("placeholderColor"));
    if (r.has("maxLength")) f->setMaxLength(r.getInt("maxLength"));
    std::string ret = r.getChoice("returnType", {"default", "done", "send", "search", "go", "next"}, "default");
    const char* kinds[] = {"default", "done", "send", "search", "go", "next"};
    // The place of a word in kinds is cast straight to the enum, so "send" at place 2 gives
    // ReturnType(2). The words here must stay in the order of the enum's values, and a new word
    // must go into the getChoice list too.
    for (size_t i = 0; i < std::size(kinds); ++i)
        if (ret == kinds[i]) f->setReturnType(TextField::ReturnType(i));
    // The starting text goes in after the font and the maximum length, so both are already in
    // place when it arrives.
    if (hasWords(r, "text")) f->setText(wordsOf(r, "text"));
    setWidgetProperties(r, *f);
    return f;
}

}  // namespace

// ---- the list of types

void registerBuiltinLayoutTypes() {
    // A type registered with a maker alone leaves the adding of children to the loader; the scroll
    // and list views pass a second function for it. "Text" and "LoadingBar" are second names for
    // the makers of "Label" and "ProgressBar".
    LayoutLoader::registerType("Node", makeNode);
    LayoutLoader::registerType("Sprite", makeSprite);
    LayoutLoader::registerType("LayerColor", makeLayerColor);
    LayoutLoader::registerType("Particle", makeParticle);
    LayoutLoader::registerType("Label", makeLabel);
    LayoutLoader::registerType("Text", makeLabel);
    LayoutLoader::registerType("Panel", makePanel);
    LayoutLoader::registerType("Button", makeButton);
    // addChild is not virtual in Node, so a call through the Node reference would run Node's own;
    // the cast makes ScrollView's the one called. The cast is unchecked and relies on the parent
    // having come from makeScrollView.
    LayoutLoader::registerType("ScrollView", makeScrollView,
                               [](Node& parent, NodePtr child) { static_cast<ScrollView&>(parent).addChild(child); });
    // Children of a list become its items, which it stacks, so they go in through
    // pushBackCustomItem and not addChild. The parent must be a ListView here as well.
    LayoutLoader::registerType("ListView", makeListView, [](Node& parent, NodePtr child) {
        static_cast<ListView&>(parent).pushBackCustomItem(child);
    });
    LayoutLoader::registerType("TextField", makeTextField);
    LayoutLoader::registerType("ProgressBar", makeProgressBar);
    LayoutLoader::registerType("LoadingBar", makeProgressBar);
}

}  // namespace eng
