// The thumbnailer that file managers run: the thumbnail command alone, in a
// program linked to QtCore and the image libraries only, as a thumbnail is
// waited for and most of a program's time would otherwise go to loading the
// GUI library it doesn't use.
#include "cli/thumbnailcommand.h"

#include <QList>
#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv) {
    // A file manager reads one line on stderr; the image library's own
    // complaints about a broken image would stand beside it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    zendrilo::CommandResult result;
    try {
        result = zendrilo::thumbnailCommand(args);
    } catch (const std::bad_alloc&) {
        result = {1, QStringLiteral("Out of memory")};
    } catch (const std::exception& error) {
        result = {1, QString::fromLocal8Bit(error.what())};
    }
    if (result.status != 0)
        std::fprintf(stderr, "zendrilo-thumbnailer: %s\n",
                     result.message.toLocal8Bit().constData());
    return result.status;
}
