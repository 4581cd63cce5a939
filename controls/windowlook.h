#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace zendrilo {

enum class TitleButtons { MinimiseAndClose, CloseOnly };

// What all six windows share: caption, fixed client size and single border,
// the title-bar buttons, white background, "MS Sans Serif" 8 pt, and
// centring on the screen the first time the window is shown.
void applyWindowLook(QWidget* window, const QString& caption, QSize clientSize,
                     TitleButtons buttons);

} // namespace zendrilo
