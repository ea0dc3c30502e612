// The shipped story's texts, for the pictures that show them: a picture's words may be a path
// into the story file ("name/0" is follower 1's name, "dialog/end_roll_after" a dialog text), so
// that a change of the story redraws its pictures.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pugi {
class xml_document;
}

namespace assetgen {

class StoryTexts {
public:
    StoryTexts();
    ~StoryTexts();
    // False (with the reason in error) when the file is missing or is not a property list.
    bool load(const std::filesystem::path& file, std::string* error);
    bool loaded() const { return mLoaded; }
    // The text (or number) at a path of dictionary keys and array indexes, "/"-separated.
    std::optional<std::string> lookup(const std::string& path) const;

private:
    std::unique_ptr<pugi::xml_document> mDoc;
    bool mLoaded = false;
};

}  // namespace assetgen
