/*
 * Hands documents and links to the desktop's opener, or to a test's handler while one is set.
 */
#include "platform/desktop/shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace zendrilo {

namespace {
ShellOpenDouble& handlerSlot() {
    static ShellOpenDouble handler;
    return handler;
}
} // namespace

void ShellExecute(QWidget* owner, const QString& verb, const QString& target,
                  const QString& parameters, const QString& directory, int showCommand) {
    // Comes before the check of the verb, so the handler also sees calls that would open nothing.
    if (const auto& handler = handlerSlot()) {
        handler({owner, verb, target, parameters, directory, showCommand});
        return;
    }
    // Only "open" exists here; it goes to the desktop's own opener.
    if (verb != QLatin1String("open"))
        return;
    // The absolute path "/tmp/a#b" becomes a file URL that keeps "#" in the name; other text must
    // parse strictly as a URL.
    const QUrl url =
        QDir::isAbsolutePath(target) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void openDocument(QWidget* owner, const QString& target) {
    ShellExecute(owner, QStringLiteral("open"), target, QString(), QString(), SW_SHOW);
}

void setShellOpenDouble(ShellOpenDouble handler) {
    handlerSlot() = std::move(handler);
}

} // namespace zendrilo
