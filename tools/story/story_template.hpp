// The story tmitter-story new writes: tools/story/template/settings.plist, built into the tool.
#pragma once

namespace story_tool {
extern const char* const kStoryTemplate;
}
