#pragma once

#include <span>
#include <string>

namespace zendrilo {

// Whether path names a file to fill in place rather than replace: an empty
// regular file (not through a symbolic link) that this user owns, with no
// other name.
bool isEmptyRegularFile(const std::string& nativePath);

// Writes bytes into an empty regular file that another program has made and
// may hold open, such as a thumbnail service's temporary file: that program
// reads the file it made, so it must be filled, not replaced by a rename.
// Nothing else sees the file while it is filled. On a failure the file is
// left empty. Only a file isEmptyRegularFile() accepts is filled.
//
// Throws PlatformError:
// - "Cannot create file <full path>" when it can't be opened for writing, or
//   is no longer such a file;
// - "Stream write error" when fewer bytes reach it (a full disk).
void fillEmptyFile(const std::string& nativePath, std::span<const char> bytes);

} // namespace zendrilo
