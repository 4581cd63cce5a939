#include "platform/filewrite.h"

#include "platform/error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace zendrilo {

namespace {

[[noreturn]] void cannotCreate(const QString& path) {
    throw PlatformError(
        QStringLiteral("Cannot create file %1").arg(QFileInfo(path).absoluteFilePath()));
}

[[noreturn]] void streamWriteError() {
    throw PlatformError(QStringLiteral("Stream write error"));
}

} // namespace

void writeFileAtomically(const QString& path, const std::function<QByteArray()>& content) {
    if (path.isEmpty())
        cannotCreate(path);
    // The rename underneath would put a regular file in the place of a FIFO or
    // a device. A read-only file is refused here too, not left to QSaveFile's
    // own check, so the rule holds whatever Qt does.
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        cannotCreate(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(path);

    QByteArray bytes;
    try {
        bytes = content();
    } catch (...) {
        file.cancelWriting();
        throw;
    }

    // commit() in Qt 6.4 does not notice a failed final flush, so a full disk
    // would replace the file with a short one: check both here.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        streamWriteError();
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            streamWriteError();
        cannotCreate(path);
    }
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    writeFileAtomically(path, [&bytes] { return bytes; });
}

} // namespace zendrilo
