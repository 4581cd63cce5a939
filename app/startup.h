#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QApplication;

namespace zendrilo {

class WindowSet;

// The program file's name without its folder, cut at its first full stop,
// every letter after the first in lower case: "zendrilo" gives "Zendrilo".
QString applicationTitle(const QString& programPath);

// Application-wide set-up that comes before any window: the title, the
// window fonts and Qt's own German texts.
void initialiseApplication(QApplication& app);

// The command line split at its first "--": Qt reads its own options only
// before it, and everything after it is a file, even a name that looks like
// one of Qt's options.
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    // What QApplication gets: the arguments before "--". It takes its own
    // options out of them.
    int qtArgc;
    std::vector<char*> qtArgv;

    // The files, in order, as the file system's bytes, with relative names
    // made absolute; read once QApplication has taken its options.
    QList<QByteArray> files() const;

private:
    QList<QByteArray> afterOptions_;
};

// Start-up before the message loop: the application set up, the windows
// made, then the files extracted in order. The caller owns the windows.
std::unique_ptr<WindowSet> startProgram(QApplication& app, const QList<QByteArray>& files);

// The whole run: start-up in its fixed order, then the message loop.
int runProgram(int argc, char** argv);

} // namespace zendrilo
