#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace zendrilo {

// Writes a whole file through an atomic replace: the bytes go to a temporary
// file beside the target, which then takes the target's place. A failure
// leaves an existing file exactly as it was and no temporary file behind; a
// replaced file keeps its permissions, a new one gets the umask's.
//
// content is called once the target is known to be writable, so a target
// that can't be written fails first, before any bytes are produced; what it
// throws cancels the write and passes through.
//
// Throws PlatformError:
// - "Cannot create file <full path>" when the file or its folder can't be
//   written: a read-only file, a folder without write access, a missing
//   folder, an invalid name, or something that is not a regular file;
// - "Stream write error" when fewer bytes reach the disk (a full disk).
void writeFileAtomically(const QString& path, const std::function<QByteArray()>& content);
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace zendrilo
