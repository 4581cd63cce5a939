#include "platform/desktop/desktopfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace zendrilo {

namespace {

// A settings file of a few lines; anything far larger is not one.
constexpr qint64 maxUserDirsSize = 64 * 1024;

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString configHome() {
    // XDG: an unset, empty or relative value means the default.
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        return QDir::homePath() + QLatin1String("/.config");
    return base;
}

// The value of one XDG_DESKTOP_DIR line: "$HOME/Path", "$HOME" or "/Path",
// in double quotes, with \" \\ \$ \` escaped as the shell reads them. Other
// forms are not the file's format and name nothing.
std::optional<QString> desktopValue(QStringView line) {
    static const QLatin1String key("XDG_DESKTOP_DIR=");
    line = line.trimmed();
    if (!line.startsWith(key))
        return std::nullopt;
    QStringView rest = line.sliced(key.size());
    if (rest.size() < 2 || rest.front() != u'"' || rest.back() != u'"')
        return std::nullopt;
    rest = rest.sliced(1, rest.size() - 2);

    QString value;
    bool fromHome = false;
    static const QLatin1String home("$HOME");
    if (rest.startsWith(home) && (rest.size() == home.size() || rest.at(home.size()) == u'/')) {
        fromHome = true;
        rest = rest.sliced(home.size());
    }
    for (qsizetype i = 0; i < rest.size(); ++i) {
        QChar c = rest.at(i);
        if (c == u'\\' && i + 1 < rest.size() && QStringView(u"\"\\$`").contains(rest.at(i + 1)))
            c = rest.at(++i);
        else if (c == u'"' || c == u'$' || c == u'`')
            return std::nullopt; // would need a shell to read
        value.append(c);
    }
    if (fromHome)
        return QDir::homePath() + value;
    if (!value.startsWith(u'/'))
        return std::nullopt;
    return value;
}

// What the user's user-dirs.dirs names as the desktop; the last line wins,
// as it does when a shell sources the file.
QString userDirsDesktop() {
    QFile file(configHome() + QLatin1String("/user-dirs.dirs"));
    // A FIFO or device must not hang the start.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.read(maxUserDirsSize));
    QString found;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Comments fail the key's match like any other line.
        if (const std::optional<QString> value = desktopValue(line))
            found = *value;
    }
    return found;
}

} // namespace

QString desktopFolder() {
    // The desktop the user's session names comes first; ~/Desktop is what
    // the session uses when it names none. The home folder is never a
    // surprise, while the working folder of a program started from a menu is.
    if (const QString named = userDirsDesktop(); isFolder(named))
        return QDir::cleanPath(named);
    if (const QString usual = QDir::homePath() + QLatin1String("/Desktop"); isFolder(usual))
        return usual;
    if (const QString home = QDir::homePath(); isFolder(home))
        return home;
    return {};
}

} // namespace zendrilo
