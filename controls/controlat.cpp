#include "controls/controlat.h"

#include "controls/secondarywindow.h"

#include <QApplication>
#include <QWidget>

namespace zendrilo {

namespace {
// A window blocked by a modal one counts as disabled: it takes no input.
bool countsAsWindow(const QWidget* window, const QPoint& globalPos) {
    return window && window->isVisible() && window->isEnabled() &&
           !SecondaryWindow::mainWindowBlocked(window) && !window->isMinimized() &&
           window->frameGeometry().contains(globalPos);
}
} // namespace

QWidget* controlAt(const QPoint& globalPos) {
    QWidget* window = QApplication::topLevelAt(globalPos);
    if (!countsAsWindow(window, globalPos)) {
        // The platform names only the topmost window; when that one doesn't
        // count, look for one of ours beneath it, the active one first.
        window = nullptr;
        QWidget* active = QApplication::activeWindow();
        if (countsAsWindow(active, globalPos)) {
            window = active;
        } else {
            for (QWidget* candidate : QApplication::topLevelWidgets()) {
                if (countsAsWindow(candidate, globalPos)) {
                    window = candidate;
                    break;
                }
            }
        }
    }
    if (!window)
        return nullptr;
    // childAt() also finds disabled children, as wanted here.
    QWidget* child = window->childAt(window->mapFromGlobal(globalPos));
    return child ? child : window;
}

} // namespace zendrilo
