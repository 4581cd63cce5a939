#pragma once

#include <string>
#include <string_view>

namespace zendrilo {

// A path as text for messages, in UTF-8: a byte that does not begin a valid
// UTF-8 sequence shows as U+FFFD, one for each such byte. Names that are not
// UTF-8 only survive as bytes, so paths are kept as bytes until shown.
std::string displayPath(std::string_view nativePath);

// How many bytes the valid UTF-8 sequence at the start of text takes; 0 when
// it is not one. Overlong forms, surrogates and code points past U+10FFFF
// are not.
size_t utf8SequenceLength(std::string_view text);

// The path as a message names a file: relative to the current folder made
// absolute, then "." and empty names dropped and each ".." taking the name
// before it away (one at the root stays). A path ending in "/" keeps it.
std::string absolutePath(std::string_view nativePath);

} // namespace zendrilo
