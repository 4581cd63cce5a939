#include "platform/desktop/fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace zendrilo {

void registerWindowFonts() {
    // Debian's fonts-wine keeps these outside fontconfig's folders.
    static const char* const files[] = {
        "/usr/share/wine/fonts/ms_sans_serif.ttf",
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    for (const char* file : files) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

QFont classicFont(const QString& family) {
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

} // namespace zendrilo
