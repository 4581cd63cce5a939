#include "controls/windowlook.h"

#include "platform/desktop/fonts.h"
#include "platform/desktop/windowmanager.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace zendrilo {

namespace {

// Where the client area goes so that the whole frame, client and margins,
// sits in the middle of the screen.
QPoint centredClientPosition(const QRect& screen, QSize client, const QMargins& frame) {
    const QSize outer = client.grownBy(frame);
    return QPoint(screen.x() + (screen.width() - outer.width()) / 2 + frame.left(),
                  screen.y() + (screen.height() - outer.height()) / 2 + frame.top());
}

// Centres a window on its first showing only; later showings keep whatever
// position the user left it at. The frame is asked of the window manager
// before the window maps, so it appears in its place; should the frame that
// comes differ, the first move the manager reports corrects it once.
class CentreOnFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (shown_) {
                finish(window);
                break;
            }
            shown_ = true;
            centre(window, plannedFrame(window));
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (shown_ && window->frameGeometry() != window->geometry()) {
                const QMargins frame = framed(window);
                if (frame != planned_)
                    centre(window, frame);
                finish(window);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMargins plannedFrame(QWidget* window) {
        window->winId();
        planned_ = framed(window);
        if (planned_.isNull())
            planned_ = plannedFrameMargins(window->windowHandle());
        return planned_;
    }

    static QMargins framed(const QWidget* window) {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }

    static void centre(QWidget* window, const QMargins& frame) {
        if (const QScreen* screen = window->screen())
            window->setGeometry(QRect(
                centredClientPosition(screen->geometry(), window->size(), frame), window->size()));
    }

    void finish(QWidget* window) {
        window->removeEventFilter(this);
        deleteLater();
    }

    bool shown_ = false;
    QMargins planned_;
};

// Keeps the window font drawable on the window's screen: the window takes
// the font for its scale when made, and again whenever it moves to another
// screen. Children that set no font of their own inherit it.
class FontFollowsScale : public QObject {
public:
    FontFollowsScale(QWidget* window, const QFont& font) : QObject(window), font_(font) {
        follow(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
            follow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void follow(QWidget* window) {
        const qreal scale = window->devicePixelRatioF();
        if (scale != scale_) {
            scale_ = scale;
            window->setFont(fontForScale(font_, scale));
            keepWrappedTextsInPlace(window);
        }
    }

    // A wrapped text's place was made for the strike; the look-alike's
    // widths match the strike's on average only, and may push a last word
    // onto a line the place has no room for. Such a text is drawn up to a
    // tenth narrower instead. Texts with a font of their own are left alone.
    void keepWrappedTextsInPlace(QWidget* window) {
        for (const QPointer<QLabel>& label : narrowed_)
            if (label)
                label->setFont(QFont());
        narrowed_.clear();
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->wordWrap() || label->text().isEmpty() ||
                label->testAttribute(Qt::WA_SetFont))
                continue;
            QFont narrower = label->font();
            const int stretch = narrower.stretch() > 0 ? narrower.stretch() : 100;
            for (int s = stretch - 1;
                 s >= stretch * 9 / 10 && label->heightForWidth(label->width()) > label->height();
                 --s) {
                narrower.setStretch(s);
                label->setFont(narrower);
            }
            if (label->testAttribute(Qt::WA_SetFont))
                narrowed_.append(label);
        }
    }

    QFont font_;
    qreal scale_ = 0;
    QList<QPointer<QLabel>> narrowed_;
};

} // namespace

void applyWindowLook(QWidget* window, const QString& caption, QSize clientSize,
                     TitleButtons buttons) {
    // A secondary window is a dialog: with an owner, window managers keep it
    // above that owner, and they give dialogs no minimise or maximise.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == TitleButtons::MinimiseAndClose)
        flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    else
        flags |= Qt::Dialog;
    window->setWindowFlags(flags);
    window->setWindowTitle(caption);

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->installEventFilter(
        new FontFollowsScale(window, classicFont(QStringLiteral("MS Sans Serif"))));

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
