#pragma once

#include <QString>

class QApplication;

namespace zendrilo {

// The program file's name without its folder, cut at its first full stop,
// every letter after the first in lower case: "zendrilo" gives "Zendrilo".
QString applicationTitle(const QString& programPath);

// Application-wide set-up that comes before any window: the title, the
// window fonts and Qt's own German texts.
void initialiseApplication(QApplication& app);

// The whole run: start-up in its fixed order, then the message loop.
int runProgram(int argc, char** argv);

} // namespace zendrilo
