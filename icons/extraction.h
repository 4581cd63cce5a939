#pragma once

#include "platform/icon.h"

#include <QString>
#include <functional>

namespace zendrilo {

// Asks the shell for icon 0, 1, 2 ... of the file and hands each one over,
// until none comes back, the 16-bit index runs out or take returns false.
// One icon is held at a time and the file is parsed once, so a file of
// 65,536 icons costs linear time and little memory. Returns how many icons
// were handed over.
int forEachIcon(const QString& path, const std::function<bool(quint16 index, Icon icon)>& take);

} // namespace zendrilo
