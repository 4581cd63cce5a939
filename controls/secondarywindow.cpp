#include "controls/secondarywindow.h"

#include "controls/windowlook.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/windowmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

namespace zendrilo {

namespace {

// Whether window is the owner, or an owner's owner, of modal.
bool owns(const QWindow* window, const QWindow* modal) {
    for (const QWindow* up = modal; up; up = up->parent() ? up->parent() : up->transientParent())
        if (up == window)
            return true;
    return false;
}

// Whether the keyboard is with this program or with no one. The server is
// asked where it can be: Qt's active window trails it both ways, and a
// window shown a moment ago may already hold the keyboard there while Qt
// still names the main window. Elsewhere Qt's record has to do; at a click
// on a button of the closing window it may still be one hidden a moment
// ago, so a hidden one counts as ours.
bool keyboardNotElsewhere(const QWidget* closing) {
    switch (keyboardHolder()) {
    case KeyboardHolder::Nobody:
    case KeyboardHolder::ThisProgram:
        return true;
    case KeyboardHolder::OtherProgram:
        return false;
    case KeyboardHolder::Unknown:
        break;
    }
    const QWidget* active = QApplication::activeWindow();
    return !active || active == closing || !active->isVisible();
}

} // namespace

SecondaryWindow::SecondaryWindow(QWidget* mainWindow, const QString& caption, QSize clientSize)
    : QWidget(nullptr), mainWindow_(mainWindow) {
    // No Qt parent: a child window would hide and be destroyed with the main
    // window, while the window set decides both.
    applyWindowLook(this, caption, clientSize, TitleButtons::CloseOnly);
    // Modal to its owner only: the main window refuses input while this one
    // shows, without being disabled and so without the greyed look.
    setWindowModality(Qt::WindowModal);
}

void SecondaryWindow::showOverMain() {
    // The owner makes it a transient of the main window: the window manager
    // keeps it above the main window and out of the taskbar.
    if (!windowHandle())
        create();
    if (mainWindow_) {
        mainWindow_->winId();
        windowHandle()->setTransientParent(mainWindow_->windowHandle());
    }
    keepOffTaskbar(windowHandle());
    show();
    raise();
    activateWindow();
}

void SecondaryWindow::openWindow() {
    showOverMain();
}

void SecondaryWindow::closeWindow() {
    // The keyboard goes back to the main window unless another program
    // holds it. Without a window manager nothing else does that: the focus
    // falls to the root window, no window of ours is active, and the main
    // window's shortcuts don't answer.
    const bool keyboardIsOurs = keyboardNotElsewhere(this);
    hide();
    if (keyboardIsOurs && mainWindow_ && mainWindow_->isVisible() && !mainWindow_->isMinimized())
        mainWindow_->activateWindow();
}

void SecondaryWindow::handOver(SecondaryWindow* next) {
    next->showOverMain();
    hide();
}

bool SecondaryWindow::mainWindowBlocked(const QWidget* mainWindow) {
    if (!mainWindow->isEnabled())
        return true;
    const QWindow* main = mainWindow->windowHandle();
    if (!main)
        return false;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window == main || !window->isVisible())
            continue;
        if (window->modality() == Qt::ApplicationModal ||
            (window->modality() == Qt::WindowModal && owns(main, window)))
            return true;
    }
    return false;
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
