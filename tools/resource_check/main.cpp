// resource_check SOURCE_DIR ASSET_DIR: fails (status 1) with the list of every resource name the
// game loads that neither the project's res/ nor the built assets hold. Run by the build after
// the assets are made, so a missing picture is a build error, not a blank square on a screen; so
// is a choice of any edition, or a button's title in any language, that overflows its button.
#include <cstdio>
#include <string>

#include "tools/resource_check/resource_check.hpp"

int main(int argc, char** argv) {
    bool list = argc == 4 && std::string(argv[1]) == "--list";
    if (argc != 3 && !list) {
        std::fprintf(stderr, "usage: resource_check [--list] SOURCE_DIR ASSET_DIR\n");
        return 2;
    }
    rescheck::ResourceCheck check(argv[argc - 2], argv[argc - 1]);
    check.listEveryName(list);
    auto missing = check.run();
    if (missing.empty()) {
        std::printf("resource_check: all %d resource names found; every letter of %d texts is in the fonts; %d choices and %d "
                    "button titles fit their buttons\n",
                    check.namesChecked(), check.textsChecked(), check.choicesMeasured(), check.titlesMeasured());
        return 0;
    }
    std::fprintf(stderr, "resource_check: %zu missing, of %d resource names and the letters of %d texts:\n", missing.size(),
                 check.namesChecked(), check.textsChecked());
    for (const auto& m : missing) {
        std::string more = m.askers > 1 ? " and " + std::to_string(m.askers - 1) + " more" : "";
        std::fprintf(stderr, "  %s: %s (asked for by %s%s)\n", m.want.name.c_str(), m.why.c_str(), m.want.origin.c_str(), more.c_str());
    }
    return 1;
}
