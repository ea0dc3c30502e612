// Play as you write: the story file taken again while the game runs, on a reload-story line or
// when the watched file is saved. The save is kept; a sound story replaces the one playing and the
// screen showing is built again from it, a story with problems is refused with the problems shown
// over the screen, and the old story plays on.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace app {

class StoryReload {
public:
    // The name the story was given on the command line, for the problems' messages.
    static void setShownAs(const std::string& name);
    // Takes the story file as it is now; returns the problems (empty: taken).
    static std::vector<std::string> reload();
    // From now on the file's size and modification time are looked at once a second, on the main
    // thread, and a change reloads the story (no inotify: the browser build has none).
    static void watch(const std::string& path);
    // A story that cannot be played at start under --watch: its problems stay in a banner, the
    // file is looked at once a second, and `taken` runs once a save makes it sound.
    static void waitUntilSound(const std::string& path, const std::vector<std::string>& problems,
                               std::function<void()> taken);
};

}  // namespace app
