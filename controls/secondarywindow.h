#pragma once

#include <QWidget>

namespace zendrilo {

// A secondary window under the dialog protocol. It lives for the whole run
// and is only shown and hidden; while one is visible the main window takes
// no input, so at most one secondary window is open at a time. It is a
// dialog owned by the main window and modal to it alone.
class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    SecondaryWindow(QWidget* mainWindow, const QString& caption, QSize clientSize);

    // Shows this one; the main window refuses input while it shows.
    void openWindow();
    // Hides this one; the main window takes input again.
    void closeWindow();
    // Shows next and hides this one; the main window stays blocked and no
    // closing work of this window runs.
    void handOver(SecondaryWindow* next);

protected:
    // The window's own closing work, run by its close box before it closes.
    virtual void FormClose() {}
    void closeEvent(QCloseEvent* event) override;

public:
    // Whether the main window refuses input now: a modal window it owns is
    // showing (or it is disabled). Tests and callers ask this, never how the
    // block is done.
    static bool mainWindowBlocked(const QWidget* mainWindow);

private:
    void showOverMain();

    QWidget* mainWindow_;
};

} // namespace zendrilo
