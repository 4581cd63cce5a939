/*
 * Builds the errors of file writers; a path is made absolute as bytes first, then turned into
 * valid UTF-8.
 */
#include "platform/io/error.h"

#include "platform/io/pathtext.h"

namespace zendrilo {

PlatformError cannotCreateFile(const std::string& nativePath) {
    return PlatformError("Cannot create file " + displayPath(absolutePath(nativePath)));
}

PlatformError streamWriteError() {
    return PlatformError("Stream write error");
}

} // namespace zendrilo
