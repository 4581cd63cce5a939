// The thumbnailer that file managers run: the thumbnail command alone, in a
// program on the C++ standard library, libpng and zlib only. A thumbnail is
// waited for, and most of a small program's time would otherwise go to
// loading Qt and the libraries behind it.
#include "cli/exitstatus.h"
#include "cli/thumbnailcommand.h"
#include "engine/iconpixels.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

const char usageText[] =
    "Usage:\n"
    "  zendrilo-thumbnailer [-s SIZE] FILE OUT.png\n"
    "  zendrilo-thumbnailer -h | --help | --version\n"
    "\n"
    "Writes FILE's first icon as a PNG for a file manager: the image that\n"
    "serves SIZE (1 to 1024, default 128) best, scaled down to fit SIZE x SIZE,\n"
    "never up. The same command as zendrilo-cli thumbnail.\n"
    "\n"
    "--verbose  also shows the image library's own messages about broken\n"
    "           images, which are hidden otherwise\n"
    "--         ends the options; a file name after it may start with a dash\n"
    "\n"
    "Exit status: 0 done, 1 FILE yields no icon or can't be read, 2 usage\n"
    "error, 3 OUT.png can't be written, 4 FILE costs more than any real file,\n"
    "5 FILE was cut short while being read.\n";

void showLibraryMessage(const char* message) {
    std::fprintf(stderr, "zendrilo-thumbnailer: %s\n", message);
}

// Help and version go to standard output; one that can't take them fails.
int printed(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "zendrilo-thumbnailer: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The options of zendrilo-cli thumbnail, read the same way: "--" ends
    // them, and everything else is for the command.
    const zendrilo::Arguments arguments =
        zendrilo::splitArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    const std::vector<std::string>& options = arguments.options;
    const std::vector<std::string>& args = arguments.positional;
    auto given = [&](const char* option) {
        return std::find(options.begin(), options.end(), option) != options.end();
    };
    if (given("--help"))
        return printed(usageText);
    if (given("--version"))
        return printed("zendrilo-thumbnailer " ZENDRILO_VERSION "\n");
    // Otherwise the image library's complaints about a broken image are not
    // passed on: a file manager reads the one line below.
    if (given("--verbose"))
        zendrilo::setImageLibraryMessages(showLibraryMessage);
    zendrilo::CommandResult result;
    const auto unknown =
        std::find_if(options.begin(), options.end(),
                     [](const std::string& option) { return option != "--verbose"; });
    if (unknown != options.end()) {
        result = {zendrilo::Usage, zendrilo::oneLine("unknown option " + *unknown)};
    } else {
        try {
            result = zendrilo::thumbnailCommand(args);
        } catch (const std::bad_alloc&) {
            result = {zendrilo::NoIcons, "Out of memory"};
        } catch (const std::exception& error) {
            result = {zendrilo::NoIcons, error.what()};
        }
    }
    if (result.status != zendrilo::Done)
        std::fprintf(stderr, "zendrilo-thumbnailer: %s\n", result.message.c_str());
    return result.status;
}
