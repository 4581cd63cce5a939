// The thumbnailer that file managers run: the thumbnail command alone, in a
// program on the C++ standard library, libpng and zlib only. A thumbnail is
// waited for, and most of a small program's time would otherwise go to
// loading Qt and the libraries behind it.
#include "cli/thumbnailcommand.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The image library's complaints about a broken image are not passed on:
    // a file manager reads the one line below.
    const std::vector<std::string> args(argv + 1, argv + argc);
    zendrilo::CommandResult result;
    try {
        result = zendrilo::thumbnailCommand(args);
    } catch (const std::bad_alloc&) {
        result = {1, "Out of memory"};
    } catch (const std::exception& error) {
        result = {1, error.what()};
    }
    if (result.status != 0)
        std::fprintf(stderr, "zendrilo-thumbnailer: %s\n", result.message.c_str());
    return result.status;
}
