/*
 * Adapts Qt's path types to the std::string functions of the same names; the QString overloads go
 * through the QByteArray one, with Durability::Now and Links::Follow.
 */
#include "platform/io/filewrite.h"

#include <QFile>

namespace zendrilo {

void writeFileAtomically(const QByteArray& nativePath, const std::function<QByteArray()>& content,
                         Durability durability, Links links) {
    // The std::string selects the overload from atomicwrite.h; passing the QByteArray itself would
    // call this function again.
    writeFileAtomically(nativePath.toStdString(), content, durability, links);
}

void writeFileAtomically(const QString& path, const std::function<QByteArray()>& content) {
    writeFileAtomically(QFile::encodeName(path), content, Durability::Now);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // Captured by reference, so bytes must stay alive until content has been called.
    writeFileAtomically(path, [&bytes] { return bytes; });
}

void removeStaleTemporaries(const QByteArray& nativePath) {
    removeStaleTemporaries(nativePath.toStdString());
}

bool makeFolders(const QByteArray& nativePath) {
    return makeFolders(nativePath.toStdString());
}

bool syncFileSystem(const QByteArray& nativeFolder) {
    return syncFileSystem(nativeFolder.toStdString());
}

} // namespace zendrilo
