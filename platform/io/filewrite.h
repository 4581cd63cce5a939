#pragma once

// The atomic writes for code on Qt: paths as QString (turned into the file
// system's bytes) or as those bytes in a QByteArray.

#include "platform/io/atomicwrite.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace zendrilo {

// writeFileAtomically, synced before it returns.
void writeFileAtomically(const QString& path, const std::function<QByteArray()>& content);
void writeFileAtomically(const QString& path, const QByteArray& bytes);
void writeFileAtomically(const QByteArray& nativePath, const std::function<QByteArray()>& content,
                         Durability durability, Links links = Links::Follow);

void removeStaleTemporaries(const QByteArray& nativePath);
bool makeFolders(const QByteArray& nativePath);
bool syncFileSystem(const QByteArray& nativeFolder);

} // namespace zendrilo
