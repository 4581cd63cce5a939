/*
 * Encodes paths with QFile one way; the other way, a view of the bytes goes through the
 * std::string_view displayPath.
 */
#include "platform/io/filenames.h"

#include "platform/io/pathtext.h"

#include <QFile>

namespace zendrilo {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString displayPath(const QByteArray& native) {
    return QString::fromStdString(
        zendrilo::displayPath(std::string_view(native.data(), size_t(native.size()))));
}

} // namespace zendrilo
