#pragma once

#include <string>
#include <sys/stat.h>

namespace zendrilo {

enum class FinalLink { Follow, Refuse };

// Opens path with flags only when it is a regular file, checked before
// anything opens it: opening a FIFO may wait, and opening a device may act
// (a terminal allocated, a tape rewound). The file checked is the file
// opened. Returns the descriptor, or -1 with errno set (EISDIR for a
// folder, EINVAL for anything else that is not a regular file). info
// receives the opened file's status.
int openRegular(const std::string& path, int flags, FinalLink link, struct stat& info);

} // namespace zendrilo
