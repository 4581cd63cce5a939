#pragma once

#include <span>
#include <string>

namespace zendrilo {

// The two failures of every writer, thrown as PlatformError: "Cannot create
// file <full path>" and "Stream write error".
[[noreturn]] void cannotCreate(const std::string& nativePath);
[[noreturn]] void streamWriteError();

// Writes every byte to fd, going on after interrupted and partial writes.
// False when the file takes no more.
bool writeAll(int fd, std::span<const char> bytes);

} // namespace zendrilo
