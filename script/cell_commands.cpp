// tap-cell SEL and tap-icon SEL: a player's tap on a post of the main list (tag 2000), through the
// real touch dispatch. SEL is an index from the top, or filters on the cell's record, "chara=C"
// and/or "class=K", for the first matching cell from the top. A cell outside the visible part of
// the list is scrolled into view first, as a player would. expect-cell INDEX FILTERS checks what
// the cell at a position shows (the order of a list).
#include "script/cell_commands.hpp"

#include <cstdlib>
#include <optional>

#include "script/script_runner.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"

namespace app {

namespace {

struct Selector {
    std::optional<size_t> index;
    std::optional<int> chara, classId;
    bool matches(size_t i, const TlLayout& cell) const {
        if (index) return i == *index;
        return (!chara || cell.mCharaId == *chara) && (!classId || cell.mClassId == *classId);
    }
};

bool parseNumber(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0';
}

bool parseSelector(const std::vector<std::string>& words, Selector& sel) {
    if (words.empty()) return false;
    long n;
    if (words.size() == 1 && parseNumber(words[0], n) && n >= 0) {
        sel.index = size_t(n);
        return true;
    }
    for (const auto& w : words) {
        auto eq = w.find('=');
        if (eq == std::string::npos || !parseNumber(w.substr(eq + 1), n)) return false;
        std::string key = w.substr(0, eq);
        if (key == "chara") sel.chara = int(n);
        else if (key == "class") sel.classId = int(n);
        else return false;
    }
    return true;
}

std::shared_ptr<TlLayout> findCell(const eng::ListView& list, const Selector& sel, size_t& at) {
    const auto& items = list.getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        auto cell = std::dynamic_pointer_cast<TlLayout>(items[i]);
        if (cell && sel.matches(i, *cell)) {
            at = i;
            return cell;
        }
    }
    return nullptr;
}

// Scrolls the list until the centre of `node` lies in its visible part (as far as the ends allow).
void scrollIntoView(eng::ListView& list, const eng::Node& node) {
    eng::Rect view = list.getWorldBoundingBox(), box = node.getWorldBoundingBox();
    float centre = box.minY() + box.size.height / 2;
    if (centre > view.minY() && centre < view.minY() + view.size.height) return;
    list.scrollBy({0, view.minY() + view.size.height / 2 - centre});
}

LineResult tapPart(ScriptRunner& runner, const ScriptLine& l, const char* part, std::string& m) {
    Selector sel;
    if (!parseSelector(l.words, sel)) {
        m = "usage: " + l.verb + " INDEX | chara=C class=K";
        return LineResult::Error;
    }
    auto list = std::dynamic_pointer_cast<eng::ListView>(runner.findNode("#2000", &m));
    if (!list) {
        if (m.empty()) m = "the main list is no list";
        return LineResult::Error;
    }
    size_t at = 0;
    auto cell = findCell(*list, sel, at);
    if (!cell) {
        m = "no cell matches \"" + l.rest + "\" among " + std::to_string(list->getItems().size());
        return LineResult::Failed;
    }
    std::string what = "cell " + std::to_string(at) + " (" + cell->mTmeetCode + ")";
    auto target = cell->findDescendant(part);
    if (!target) {
        m = what + " cannot be tapped there: it has no " + part;
        return LineResult::Error;
    }
    scrollIntoView(*list, *target);
    // An icon that takes no touch yet (the tutorial) lets the tap fall through to the cell.
    auto widget = std::dynamic_pointer_cast<eng::Widget>(target);
    if (widget && !widget->isTouchEnabled()) {
        eng::Rect box = target->getWorldBoundingBox();
        runner.touchAt({box.minX() + box.size.width / 2, box.minY() + box.size.height / 2});
        return LineResult::Ok;
    }
    return runner.tapNode(target, what, m);
}

LineResult expectCell(ScriptRunner& runner, const ScriptLine& l, std::string& m) {
    long at;
    Selector want;
    std::vector<std::string> filters(l.words.begin() + (l.words.empty() ? 0 : 1), l.words.end());
    if (l.words.size() < 2 || !parseNumber(l.words[0], at) || at < 0 || !parseSelector(filters, want) || want.index) {
        m = "usage: expect-cell INDEX chara=C class=K";
        return LineResult::Error;
    }
    auto list = std::dynamic_pointer_cast<eng::ListView>(runner.findNode("#2000", &m));
    if (!list) return LineResult::Error;
    auto cell = std::dynamic_pointer_cast<TlLayout>(list->getItem(size_t(at)));
    if (cell && want.matches(size_t(at), *cell)) return LineResult::Ok;
    m = cell ? "cell " + l.words[0] + " is chara " + std::to_string(cell->mCharaId) + " class " + std::to_string(cell->mClassId)
             : "the list holds " + std::to_string(list->getItems().size()) + " items";
    return LineResult::Failed;
}

}  // namespace

void addCellCommands(ScriptRunner& runner) {
    ScriptRunner* r = &runner;
    runner.addCommand("tap-cell", [r](const ScriptLine& l, std::string& m) { return tapPart(*r, l, "cellHit", m); });
    runner.addCommand("tap-icon", [r](const ScriptLine& l, std::string& m) { return tapPart(*r, l, "iconHit", m); });
    runner.addCommand("expect-cell", [r](const ScriptLine& l, std::string& m) { return expectCell(*r, l, m); });
}

}  // namespace app
