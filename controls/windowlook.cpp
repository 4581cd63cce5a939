#include "controls/windowlook.h"

#include "platform/fonts.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace zendrilo {

namespace {

// Centres a window on its first showing only; later showings keep whatever
// position the user left it at.
class CentreOnFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            if (const QScreen* screen = window->screen()) {
                const QRect area = screen->geometry();
                const QSize size = window->frameGeometry().size();
                window->move(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2);
            }
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void applyWindowLook(QWidget* window, const QString& caption, QSize clientSize,
                     TitleButtons buttons) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == TitleButtons::MinimiseAndClose)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(caption);

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(classicFont(QStringLiteral("MS Sans Serif")));

    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        // The client area is the central widget; the menu bar sits above it.
        QWidget* client = main->centralWidget();
        if (!client) {
            client = new QWidget(main);
            main->setCentralWidget(client);
        }
        client->setFixedSize(clientSize);
        main->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        window->setFixedSize(clientSize);
    }
    window->installEventFilter(new CentreOnFirstShow(window));
}

} // namespace zendrilo
