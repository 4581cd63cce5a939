/*
 * Passes a shell call to the installed handler, or else opens an "open" target through the
 * desktop's services.
 */
#include "platform/shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace zendrilo {

namespace {
std::function<void(const ShellCall&)>& handlerSlot() {
    static std::function<void(const ShellCall&)> handler;
    return handler;
}
} // namespace

void ShellExecute(QWidget* owner, const QString& verb, const QString& target,
                  const QString& parameters, const QString& directory, int showCommand) {
    if (const auto& handler = handlerSlot()) {
        handler({owner, verb, target, parameters, directory, showCommand});
        return;
    }
    // Only "open" exists here; it goes to the desktop's own opener.
    if (verb != QLatin1String("open"))
        return;
    // An absolute path becomes a file URL, so a '#' or '%' in a file name stays part of the name.
    // Everything else has to parse strictly as a URL.
    const QUrl url =
        QDir::isAbsolutePath(target) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void setShellExecuteHandler(std::function<void(const ShellCall&)> handler) {
    handlerSlot() = std::move(handler);
}

} // namespace zendrilo
