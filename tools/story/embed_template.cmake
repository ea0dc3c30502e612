# Writes the new-story template (IN) into a C++ source (OUT) as one text, so that tmitter-story
# new needs no file beside it.
file(READ "${IN}" text)
file(WRITE "${OUT}" "// Made by tools/story/embed_template.cmake from tools/story/template/settings.plist.\n"
                    "#include \"tools/story/story_template.hpp\"\n"
                    "const char* const story_tool::kStoryTemplate = R\"tmitter_template(${text})tmitter_template\";\n")
