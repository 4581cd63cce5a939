#pragma once

#include <QWidget>

namespace zendrilo {

// A secondary window under the dialog protocol. It lives for the whole run
// and is only shown and hidden; while one is visible the main window is
// disabled, so at most one secondary window is open at a time.
class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    SecondaryWindow(QWidget* mainWindow, const QString& caption, QSize clientSize);

    // Disables the main window and shows this one.
    void openWindow();
    // Re-enables the main window and hides this one.
    void closeWindow();
    // Shows next and hides this one; the main window stays disabled and no
    // closing work of this window runs.
    void handOver(SecondaryWindow* next);

protected:
    // The window's own closing work, run by its close box before it closes.
    virtual void FormClose() {}
    void closeEvent(QCloseEvent* event) override;

public:
    // Whether the dialog protocol has the main window refusing input now.
    // Tests and callers ask this, never how the block is done.
    static bool mainWindowBlocked(const QWidget* mainWindow);

private:
    void showOverMain();

    QWidget* mainWindow_;
};

} // namespace zendrilo
