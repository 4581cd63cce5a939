#pragma once

// Paths between Qt's text and the file system's bytes.

#include <QByteArray>
#include <QString>

namespace zendrilo {

// A path as the file system takes it: its bytes. Names that are not valid
// UTF-8 only survive as bytes, so the command line keeps them this way.
QByteArray nativePath(const QString& path);
// The path as text for messages; bytes that are not UTF-8 show as U+FFFD.
QString displayPath(const QByteArray& native);

} // namespace zendrilo
