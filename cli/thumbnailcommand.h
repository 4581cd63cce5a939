#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zendrilo {

// The size a thumbnail gets when none is asked for: freedesktop's "normal".
inline constexpr int defaultThumbnailSize = 128;

struct CommandResult {
    int status = 0;
    QString message; // one line for stderr when status is not 0
};

// zendrilo-cli thumbnail [-s SIZE] INPUT OUTPUT.png, as a thumbnailer entry
// runs it. It reads INPUT and writes OUTPUT and nothing else: no display, no
// settings, no cache. On any failure OUTPUT is not created; an empty OUTPUT
// that the caller made stays empty.
CommandResult thumbnailCommand(const QList<QByteArray>& args);

} // namespace zendrilo
