#pragma once

#include "platform/icon.h"

#include <QString>
#include <functional>

namespace zendrilo {

// Asks the shell for icon 0, 1, 2 ... of the file and hands each one over,
// until none comes back or the 16-bit index runs out. Returns how many
// icons were handed over.
int forEachIcon(const QString& path, const std::function<void(quint16 index, Icon icon)>& take);

} // namespace zendrilo
