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

    // What the start asks for: "--help" or "--version" before "--" only
    // print and end, and need no display; "--help" wins over "--version".
    enum class Request { Run, Usage, Version };
    Request request = Request::Run;

private:
    QList<QByteArray> afterOptions_;
};

// Held while QApplication is made. Qt's X connection is told to send
// window contents through the socket instead of shared memory, unless the
// user has chosen either way in QT_XCB_NO_MITSHM. With shared memory Qt
// asks the server for a round trip before it repaints any area sent since
// the last one, so every clock tick woke the program three times instead
// of once; the socket costs a fraction of a millisecond on the largest
// repaint. The variable is gone again afterwards, so programs started from
// here make their own choice.
class SocketRepaints {
public:
    SocketRepaints();
    ~SocketRepaints();
    SocketRepaints(const SocketRepaints&) = delete;
    SocketRepaints& operator=(const SocketRepaints&) = delete;

private:
    bool chosen_;
};

// What "--help" prints, for the program started as programName.
QString usageText(const QString& programName);
// What "--version" prints.
QString versionText();

// Start-up before the message loop: the application set up, the windows
// made, then the files extracted in order. The caller owns the windows.
std::unique_ptr<WindowSet> startProgram(QApplication& app, const QList<QByteArray>& files);

// The whole run: start-up in its fixed order, then the message loop.
int runProgram(int argc, char** argv);

} // namespace zendrilo
