#pragma once

#include "platform/io/filebytes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendrilo {

// The size a thumbnail gets when none is asked for: freedesktop's "normal".
inline constexpr int defaultThumbnailSize = 128;

struct CommandResult {
    int status = 0;
    std::string message; // one line for stderr, UTF-8, when status is not 0
};

// zendrilo-cli thumbnail [-s SIZE] INPUT OUTPUT.png, as a thumbnailer entry
// runs it. It reads INPUT and writes OUTPUT and nothing else: no display, no
// settings, no cache. On any failure OUTPUT is not created; an empty OUTPUT
// that the caller made stays empty. Paths are the file system's bytes.
CommandResult thumbnailCommand(const std::vector<std::string>& args);

// The command's work on INPUT once it is open. The message is not yet made
// one line.
CommandResult thumbnailOfOpenedFile(OpenedFile&& opened, const std::string& input,
                                    const std::string& output, int size);

// A file manager reads one line: a name with a line break (or another
// control character) in it shows that character as U+FFFD, as a byte that
// is not UTF-8 shows.
std::string oneLine(std::string_view text);

// A command line as both programs read it: "--" ends the options, "-h" is
// "--help", and any other word starting "--" before that is an option. An
// option of withValue takes the next word as its value, kept as
// "--option=value" as if written so. Everything else is for the command, as
// the bytes it was given.
struct Arguments {
    std::vector<std::string> options;
    std::vector<std::string> positional;
};
Arguments splitArguments(const std::vector<std::string>& args,
                         const std::vector<std::string_view>& withValue = {});

// A number as the commands read them: decimal, white space around it
// allowed, a "+" only after that white space; nullopt otherwise or above
// most.
std::optional<unsigned> commandNumber(std::string_view text, unsigned most);

// SIZE as the other commands read numbers (commandNumber); nullopt unless
// from 1 to maxThumbnailSize.
std::optional<int> thumbnailSize(std::string_view text);

} // namespace zendrilo
