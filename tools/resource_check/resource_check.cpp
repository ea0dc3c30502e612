// Sections: gathering · resolving.
#include "tools/resource_check/resource_check.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/file_utils.hpp"
#include "engine/plist.hpp"
#include "tools/resource_check/box_check.hpp"
#include "tools/resource_check/file_scanner.hpp"
#include "tools/resource_check/name_ranges.hpp"
#include "tools/resource_check/source_scanner.hpp"

namespace rescheck {

namespace fs = std::filesystem;

namespace {

// The folders of the game (the engine and the tools load nothing of their own).
constexpr const char* kGameFolders[] = {"app", "host", "state", "logic", "frame", "screens", "story", "sound", "services"};

// The story of the first edition, then those of the others (each is checked when it is there).
constexpr const char* kEditions[] = {"settings.plist", "en/settings.plist"};

// Case counts: "a.png" ends with ".png", "a.PNG" does not. The size test must come first, since
// with a tail longer than s the subtraction would wrap round and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The key of mSeen: the kind's number, a tab, the name. One name wanted as two kinds is therefore
// two entries, each resolved in its own way, and textsChecked can pick out the texts by their
// prefix.
std::string keyOf(const Want& w) { return std::to_string(int(w.kind)) + "\t" + w.name; }

// Gives an empty Value for a name that is not on the search path. A parse error is dropped here,
// so callers test isMap() and report in their own words.
eng::Value readList(const std::string& name) {
    std::string path = eng::FileUtils::get().fullPathFor(name);
    return path.empty() ? eng::Value() : eng::readPlistFile(path).value;
}

}  // namespace

ResourceCheck::ResourceCheck(fs::path sourceDir, fs::path assetDir) : mSourceDir(std::move(sourceDir)) {
    // Sets the search paths of the shared FileUtils, through which this check does its lookups, so
    // a second ResourceCheck would redirect the first. The body reads mSourceDir because sourceDir
    // has already been moved from.
    auto& files = eng::FileUtils::get();
    files.clearSearchPaths();
    for (const fs::path& p : {mSourceDir, mSourceDir / "res", assetDir, assetDir / "res"}) files.addSearchPath(p.string());
}

// The steps depend on their order: mStory gives addSourceWants the length of the numbered ranges,
// and mSounds must be there before a sound is resolved. A failed read is noted and the run goes
// on, so one run reports as much as it can. Call it once per object, as mSeen and mMissing are not
// reset.
std::vector<Missing> ResourceCheck::run() {
    mStory = readList(kEditions[0]);
    mSounds = readList("sounds.plist");
    if (!mStory.isMap()) miss({kEditions[0], Kind::File, "the game"}, "no story file, or it does not read");
    std::string fontError;
    mLettersOpen = mLetters.open({"res/font.fnt", "res/font_bold.fnt"}, &fontError);
    if (!mLettersOpen) miss({"res/font.fnt", Kind::File, "the labels"}, fontError);
    addSourceWants();
    addStoryWants();
    addGameTexts();
    // A work list that grows while it is emptied: a layout adds its sheets, a sound its file. It
    // ends because add queues a name once per kind, so two layouts that ask for each other do not
    // go round for ever.
    while (!mQueue.empty()) {
        // Taken out as a copy: resolving may push into mQueue, which would leave a reference into
        // it dangling.
        Want w = mQueue.back();
        mQueue.pop_back();
        if (w.kind == Kind::Sound) resolveSound(w);
        else if (w.kind == Kind::File) resolveFile(w);
        else if (w.kind == Kind::Words) resolveWords(w);
        else if (w.kind == Kind::Node) mNodes.push_back(w);
        else mPictures.push_back(w);
    }
    // Waits for the empty queue, when every sheet asked for has put its frames in mFrames. Checked
    // earlier, a picture could be reported missing only because its sheet had not been read yet.
    for (const auto& p : mPictures) resolvePicture(p);
    resolveNodes();
    reportLetters();
    if (mLettersOpen) {
        measureChoices();
        measureButtons();
    }
    // Done last, since add goes on counting askers after a miss is noted. A name that never went
    // through add counts 0 and is reported as 1. Words keep the number they have: for a letter,
    // reportLetters has set it to the texts that need it.
    for (auto& m : mMissing)
        if (m.want.kind != Kind::Words) m.askers = std::max(1, mSeen[keyOf(m.want)]);
    std::sort(mMissing.begin(), mMissing.end(), [](const Missing& a, const Missing& b) { return a.want.name < b.want.name; });
    return mMissing;
}

int ResourceCheck::textsChecked() const {
    // Words is the fourth kind, so its keys start with "3\t"; rfind from position 0 tests just
    // that start.
    std::string words = std::to_string(int(Kind::Words)) + "\t";
    return int(std::count_if(mSeen.begin(), mSeen.end(), [&](const auto& e) { return e.first.rfind(words, 0) == 0; }));
}

int ResourceCheck::namesChecked() const { return int(mSeen.size()) - textsChecked(); }

// ---- gathering

void ResourceCheck::addSourceWants() {
    std::vector<fs::path> sources;
    for (const char* folder : kGameFolders) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(mSourceDir / folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
            auto ext = it->path().extension();
            if (it->is_regular_file() && (ext == ".cpp" || ext == ".hpp")) sources.push_back(it->path());
        }
    }
    // Directory order is not fixed, and the first asker of a name gives the origin that is
    // reported. Sorting keeps the reports the same from one run to the next.
    std::sort(sources.begin(), sources.end());
    for (const auto& s : sources) addSourceFile(s);
    for (int n : NameRanges::computedSounds()) add({std::to_string(n), Kind::Sound, "the game's music and effects"});
}

void ResourceCheck::addSourceFile(const fs::path& file) {
    auto text = eng::FileUtils::readFile(file.string());
    if (!text) return;
    std::string rel = fs::relative(file, mSourceDir).string();
    // Only a literal with a byte outside ASCII is taken for a shown text. The cast is needed
    // because char may be signed, and such a byte would then be negative and never reach 0x80.
    for (const auto& l : SourceScanner::literals(*text))
        if (std::any_of(l.text.begin(), l.text.end(), [](char c) { return (unsigned char)c >= 0x80; }))
            add({l.text, Kind::Words, rel + ":" + std::to_string(l.line)});
    for (const auto& n : SourceScanner::names(*text)) {
        std::string origin = rel + ":" + std::to_string(n.line);
        if (n.form == SourceName::Form::Sound || n.form == SourceName::Form::Node) {
            add({n.text, n.form == SourceName::Form::Sound ? Kind::Sound : Kind::Node, origin});
            continue;
        }
        if (n.form == SourceName::Form::Plain) {
            bool picture = endsWith(n.text, ".png") || endsWith(n.text, ".jpg") || endsWith(n.text, ".jpeg");
            add({n.text, picture ? Kind::Picture : Kind::File, origin});
            continue;
        }
        auto names = NameRanges::expand(n.text, mStory);
        if (!names && n.form == SourceName::Form::Pieces) continue;  // two literals that only look like a name
        if (!names) {
            miss({n.text, Kind::File, origin}, "a name built at run time that tools/resource_check/name_ranges.cpp has no range for");
            continue;
        }
        // With seven names in the story, "chara_%02d.png" adds chara_01.png to chara_07.png, each
        // with the format in its origin. Whatever does not end in ".csb" is wanted as a picture,
        // so a table row with another extension needs a case here.
        for (const auto& name : *names) add({name, endsWith(name, ".csb") ? Kind::File : Kind::Picture, origin + " " + n.text});
    }
}

// Every post picture of the story: "image" anywhere in it, loaded as "jpg/<image>".
void ResourceCheck::addImages(const eng::Value& v) {
    for (const auto& item : v.asArray()) addImages(item);
    for (const auto& [key, item] : v.asMap()) {
        // Wanted as a File, so a sheet frame of the same name does not satisfy it. An "image" that
        // is not a string is walked like any other value.
        if (key == "image" && item.isString()) add({"jpg/" + item.asString(), Kind::File, "settings.plist: image"});
        else addImages(item);
    }
}

// Every text of the story is shown somewhere: a post, a name, a dialog, a hint; a choice on its
// button, measured there.
void ResourceCheck::addStoryTexts(const eng::Value& v, const std::string& file, const std::string& path) {
    // The path grows by a key or an index at each level, such as "posts/0/text", and tells the
    // author where the text stands.
    if (v.isString()) add({v.asString(), Kind::Words, file + ": " + path});
    for (size_t i = 0; i < v.asArray().size(); ++i) addStoryTexts(v.asArray()[i], file, path + "/" + std::to_string(i));
    for (const auto& [key, item] : v.asMap()) {
        std::string place = path.empty() ? key : path + "/" + key;
        // Goes past add, so the same choice in two places is measured and reported at both. The
        // call below still sends its text to the letter check.
        if (key == "choice" && item.isString()) mChoices.push_back({item.asString(), Kind::Words, file + ": " + place});
        addStoryTexts(item, file, place);
    }
}

// The game's own words, in every language it ships a table of.
void ResourceCheck::addGameTexts() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(mSourceDir / "res" / "texts", ec)) {
        if (entry.path().extension() != ".plist") continue;
        std::string file = "texts/" + entry.path().filename().string();
        eng::Value table = readList(file);
        if (!table.isMap()) miss({file, Kind::File, "the game's texts"}, "not a map of texts");
        mTextTables[file] = table;
        for (const auto& [key, text] : table.asMap())
            if (text.isString()) add({text.asString(), Kind::Words, file + ": " + key});
    }
}

void ResourceCheck::addStoryWants() {
    addImages(mStory);
    addStoryTexts(mStory, kEditions[0], "");
    for (const char* edition : kEditions) {
        // Compares pointers, not text, which works because edition is copied from the same array.
        // The first edition is done above from mStory; another one that is not there is no miss,
        // but one that does not read is.
        if (edition == kEditions[0] || eng::FileUtils::get().fullPathFor(edition).empty()) continue;
        eng::Value story = readList(edition);
        if (!story.isMap()) miss({edition, Kind::File, "the game"}, "the story of an edition does not read");
        addImages(story);
        addStoryTexts(story, edition, "");
    }
}

void ResourceCheck::add(Want w) {
    if (w.name.empty()) return;
    // The count goes up before a repeat is turned away: three askers leave 3 in mSeen, but one
    // entry in the queue, with the first one's origin.
    if (mSeen[keyOf(w)]++ != 0) return;
    if (mListing) std::printf("%s\t%s\n", w.name.c_str(), w.origin.c_str());
    mQueue.push_back(std::move(w));
}

// ---- resolving

void ResourceCheck::miss(const Want& w, const std::string& why) { mMissing.push_back({w, why, 1}); }

void ResourceCheck::resolveFile(const Want& w) {
    auto& files = eng::FileUtils::get();
    std::string path = files.fullPathFor(w.name);
    if (path.empty()) return miss(w, "no such file");
    bool layout = endsWith(w.name, ".csb"), list = endsWith(w.name, ".plist");
    // Other files, such as fonts and sounds, only have to exist; layouts and property lists are
    // opened for the names they ask for.
    if (!layout && !list) return;
    auto text = eng::FileUtils::readFile(path);
    std::string error;
    auto wants = layout ? FileScanner::layoutWants(w.name, text.value_or(""), &error)
                        : FileScanner::propertyListWants(w.name, text.value_or(""), &error);
    if (!error.empty()) return miss(w, "does not read: " + error);
    // The game leaves out a frame whose picture file is missing: so does the check.
    for (auto& [frame, file] : FileScanner::sheetFrames(text.value_or(""))) {
        if (file.empty() || files.exists(file)) mFrames.insert(frame);
        if (!file.empty()) mFrameFiles[frame] = file;
    }
    if (layout)
        for (auto& b : FileScanner::layoutButtons(w.name, text.value_or(""))) mButtons.push_back(b);
    for (auto& next : wants) add(next);
}

void ResourceCheck::resolveSound(const Want& w) {
    if (!mSounds.has(w.name)) return miss({"sound " + w.name, Kind::Sound, w.origin}, "not in sounds.plist");
    add({mSounds[w.name].asString(), Kind::File, "sounds.plist: " + w.name});
}

void ResourceCheck::resolveWords(const Want& w) {
    if (!mLettersOpen) return;
    for (const auto& letter : mLetters.missing(w.name)) {
        // Gathered by letter, not by text: a letter lacking in many texts becomes one report, with
        // the first text's origin and a count.
        auto [it, first] = mMissingLetters.try_emplace(letter, Want{letter, Kind::Words, w.origin}, 0);
        it->second.second++;
    }
}

void ResourceCheck::measureChoices() {
    for (const Want& choice : mChoices)
        if (auto why = choiceOverflow(choice.name)) miss(choice, "the choice overflows its button: " + *why);
}

// A title from the game's texts stands on its button in every language.
void ResourceCheck::measureButtons() {
    auto& files = eng::FileUtils::get();
    for (const LayoutButton& b : mButtons) {
        auto frame = mFrameFiles.find(b.picture);
        // A picture that is a sheet's frame is measured by the file recorded for it; otherwise its
        // own name is taken as the file.
        float width = pngWidth(files.fullPathFor(frame != mFrameFiles.end() ? frame->second : b.picture));
        if (width <= 0 || b.size <= 0) continue;  // a missing picture is told already
        for (const auto& [table, texts] : mTextTables) {
            if (!texts[b.titleKey].isString()) continue;
            ++mTitlesMeasured;
            if (auto why = titleOverflow(texts[b.titleKey].asString(), b.font, b.size, width))
                miss({texts[b.titleKey].asString(), Kind::Words, b.origin + " title (" + table + ": " + b.titleKey + ")"},
                     "overflows its button: " + *why);
        }
    }
}

void ResourceCheck::reportLetters() {
    // Pushed directly, since miss would set the count to 1.
    for (const auto& [letter, found] : mMissingLetters)
        mMissing.push_back({found.first, "a letter no installed font has", found.second});
}

// A node name the code looks up must be the name of a node in some layout on the search path.
void ResourceCheck::resolveNodes() {
    std::set<std::string> names;
    for (const auto& dir : eng::FileUtils::get().searchPaths()) {
        std::error_code ec;
        // Reads only the folder itself, not those below it, and takes every layout there, even one
        // that nothing asks for.
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) {
            if (it->path().extension() != ".csb") continue;
            auto text = eng::FileUtils::readFile(it->path().string());
            for (auto& n : FileScanner::layoutNodeNames(text.value_or(""))) names.insert(n);
        }
    }
    for (const auto& w : mNodes)
        if (!names.count(w.name)) miss(w, "no node of that name in any layout");
}

void ResourceCheck::resolvePicture(const Want& w) {
    if (mFrames.count(w.name) || eng::FileUtils::get().exists(w.name)) return;
    miss(w, "no sprite frame of a loaded sheet and no picture file");
}

}  // namespace rescheck
