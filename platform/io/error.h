#pragma once

#include <QString>
#include <stdexcept>

namespace zendrilo {

// The one failure a platform service reports. The message is English, as the
// platform's own messages are ("Cannot create file /x/y.ico").
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace zendrilo
