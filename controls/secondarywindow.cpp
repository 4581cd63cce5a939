#include "controls/secondarywindow.h"

#include "controls/windowlook.h"
#include "platform/errorbox.h"

#include <QCloseEvent>
#include <QWindow>

namespace zendrilo {

SecondaryWindow::SecondaryWindow(QWidget* mainWindow, const QString& caption, QSize clientSize)
    : QWidget(nullptr), mainWindow_(mainWindow) {
    // No Qt parent: disabling the main window would disable its child windows too.
    applyWindowLook(this, caption, clientSize, TitleButtons::CloseOnly);
}

void SecondaryWindow::showOverMain() {
    // Keep it above the main window, as an owned window is.
    if (!windowHandle())
        create();
    if (mainWindow_ && mainWindow_->windowHandle())
        windowHandle()->setTransientParent(mainWindow_->windowHandle());
    show();
    raise();
    activateWindow();
}

void SecondaryWindow::openWindow() {
    if (mainWindow_)
        mainWindow_->setEnabled(false);
    showOverMain();
}

void SecondaryWindow::closeWindow() {
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    hide();
}

void SecondaryWindow::handOver(SecondaryWindow* next) {
    next->showOverMain();
    hide();
}

bool SecondaryWindow::mainWindowBlocked(const QWidget* mainWindow) {
    return !mainWindow->isEnabled();
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    // The close box hides the window; it is never destroyed.
    // A failure in the closing work ends the handler and the window stays.
    event->ignore();
    guarded([this] {
        FormClose();
        closeWindow();
    });
}

} // namespace zendrilo
