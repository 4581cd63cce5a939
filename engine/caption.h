#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zendrilo {

// Captions are UTF-8, made from a path as text (displayPath).

// The part of a path after its last "/", extension included: "\" and ":"
// are ordinary characters of a name here.
std::string iconBaseName(std::string_view path);

// The first 13 characters of the base name, or all of it when shorter.
// Characters are counted as code points, so none is ever split.
std::string iconShortName(std::string_view path);

// What a grid cell shows under an icon: short name, " Icon ", index.
std::string iconCaption(std::string_view path, std::uint16_t index);

} // namespace zendrilo
