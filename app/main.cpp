/*
 * Turns the command line into options and passes them to app::launch, whose result becomes the
 * exit status; a command line that does not parse exits with 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/launcher.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "tmitter: %s\n%s", error.c_str(), app::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", app::usage().c_str());
        return 0;
    }
    return app::launch(*options);
}
