// The build's check that every resource the game loads exists: the names written in the game's
// sources (with the numbered names of NameRanges), everything those layouts, sheets and particle
// files ask for in their turn, the story's post pictures and the sound table's files. Pictures
// are found as the game finds them: a frame of a loaded sheet, or else a file on the search path
// (the project root, res/, the build's assets and assets/res). Every letter of the texts the game
// shows (the story, the layouts' labels and buttons, the code's own words) must be in the labels'
// fonts, or it would show as an empty box; every choice of every edition's story (settings.plist,
// en/settings.plist) must stand inside its button, and every button title of the layouts, in each
// table of the game's texts, on its button's picture.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/value.hpp"
#include "tools/resource_check/file_scanner.hpp"
#include "tools/resource_check/letter_check.hpp"
#include "tools/resource_check/want.hpp"

namespace rescheck {

struct Missing {
    Want want;
    std::string why;
    int askers = 1;  // how many places ask for the name
};

class ResourceCheck {
public:
    // The game's source folders under sourceDir; resources in sourceDir, sourceDir/res, assetDir
    // and assetDir/res.
    ResourceCheck(std::filesystem::path sourceDir, std::filesystem::path assetDir);

    std::vector<Missing> run();
    void listEveryName(bool on) { mListing = on; }  // prints each name and who asks for it
    int namesChecked() const;  // files, pictures and sounds
    int textsChecked() const;  // texts whose letters were looked for
    int choicesMeasured() const { return int(mChoices.size()); }  // of every edition
    int titlesMeasured() const { return mTitlesMeasured; }  // button titles, in every language

private:
    void addSourceWants();
    void addSourceFile(const std::filesystem::path& file);
    void addStoryWants();
    void addGameTexts();
    void addImages(const eng::Value& v);
    void addStoryTexts(const eng::Value& v, const std::string& file, const std::string& path);
    void add(Want w);
    void resolveFile(const Want& w);
    void resolveSound(const Want& w);
    void resolvePicture(const Want& w);
    void resolveWords(const Want& w);
    void resolveNodes();
    void reportLetters();
    void measureChoices();
    void measureButtons();
    void miss(const Want& w, const std::string& why);

    std::filesystem::path mSourceDir;
    eng::Value mStory;
    eng::Value mSounds;
    std::vector<Want> mQueue;
    std::vector<Want> mPictures;  // checked once every sheet is known
    std::vector<Want> mNodes;     // node names the code looks up, checked against every layout
    std::vector<Want> mChoices;   // every choice of every edition, measured against its button
    std::vector<LayoutButton> mButtons;  // the layouts' buttons titled from the game's texts
    std::map<std::string, eng::Value> mTextTables;  // "texts/en.plist" → its texts
    std::map<std::string, std::string> mFrameFiles;  // a sheet's frame → its picture file
    std::set<std::string> mFrames;
    LetterCheck mLetters;
    bool mLettersOpen = false;
    std::map<std::string, std::pair<Want, int>> mMissingLetters;  // letter → the first text with it, texts
    std::map<std::string, int> mSeen;  // kind and name → askers
    std::vector<Missing> mMissing;
    bool mListing = false;
    int mTitlesMeasured = 0;
};

}  // namespace rescheck
