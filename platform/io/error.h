#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace zendrilo {

// The one failure a platform service reports. The message is English, as the
// platform's own messages are ("Cannot create file /x/y.ico"), in UTF-8.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
    // Text that converts itself to UTF-8 (QString), so that code on the
    // standard library alone can include this.
    template <typename Text>
    requires std::is_same_v<decltype(std::declval<const Text&>().toStdString()), std::string>
    explicit PlatformError(const Text& message) : PlatformError(message.toStdString()) {}

    // UTF-8, which Qt's text types take as they are.
    const char* message() const { return what(); }
};

// The two failures of every file writer, for the caller to throw: "Cannot
// create file <full path>" when the file can't be opened or put in place,
// and "Stream write error" when fewer bytes reach it.
PlatformError cannotCreateFile(const std::string& nativePath);
PlatformError streamWriteError();

} // namespace zendrilo
