#pragma once

#include <span>

namespace zendrilo {

// Writes every byte to fd, going on after interrupted and partial writes.
// False when the file takes no more.
bool writeAll(int fd, std::span<const char> bytes);

} // namespace zendrilo
