// Writes what an installation carries beside the program: the help document
// with its pictures, and the program icon at the desktop's usual sizes. Run
// by the build; the install step copies its output.

#include "app/sidebuttons.h"
#include "platform/desktop/fonts.h"
#include "resources/artwork.h"
#include "resources/help.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

using namespace zendrilo;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zendrilo-install-data OUTDIR ICONNAME\n");
        return 2;
    }
    // The help's button pictures show the captions in the window fonts, as
    // the program does; without them the pictures would depend on whatever
    // fonts the build machine has.
    registerWindowFonts();
    for (const char* family : {"MS Sans Serif", "Tahoma"}) {
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family)))
            std::fprintf(stderr,
                         "zendrilo-install-data: font \"%s\" missing (fonts-wine), "
                         "the help pictures use a stand-in\n",
                         family);
    }
    const QDir out(args[1]);
    const QString iconName = args[2];
    if (!writeHelpFolder(out.filePath(QStringLiteral("hilfe")), sideButtonFaceList())) {
        std::fprintf(stderr, "cannot write the help document\n");
        return 1;
    }
    for (int side : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(side);
        if (!out.mkpath(folder) ||
            !renderSymbol(Symbol::Logo, QSize(side, side))
                 .save(out.filePath(folder + u'/' + iconName + QStringLiteral(".png")), "PNG")) {
            std::fprintf(stderr, "cannot write the %d-pixel icon\n", side);
            return 1;
        }
    }
    const QString scalable = QStringLiteral("icons/hicolor/scalable/apps");
    const QString svg = out.filePath(scalable + u'/' + iconName + QStringLiteral(".svg"));
    QFile::remove(svg);
    if (!out.mkpath(scalable) || !QFile::copy(symbolPath(Symbol::Logo), svg)) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return 1;
    }
    QFile::setPermissions(svg, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::ReadOther);
    return 0;
}
