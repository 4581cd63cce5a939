#include "platform/desktop/trayicon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

namespace zendrilo {

namespace {

TrayIconDouble& handlerSlot() {
    static TrayIconDouble handler;
    return handler;
}

// The icon lives as a child of its window under a name made of its number,
// so the window's own object tree is the only record of it.
QString iconName(quint32 id) {
    return QStringLiteral("trayIcon%1").arg(id);
}

QSystemTrayIcon* findIcon(const TrayIconRecord& record) {
    if (!record.window)
        return nullptr;
    return record.window->findChild<QSystemTrayIcon*>(iconName(record.id),
                                                      Qt::FindDirectChildrenOnly);
}

// Turns Qt's activations into mouse messages. Qt reports a right click once:
// on the press under X11, with no button held at all over D-Bus. The window
// acts on the release, so a click that is still held waits for it.
class IconMessages : public QObject {
public:
    IconMessages(QSystemTrayIcon* icon, TrayCallback callback)
        : QObject(icon), callback_(std::move(callback)) {
        connect(icon, &QSystemTrayIcon::activated, this, &IconMessages::activated);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            // The release went missing (a broken grab); this is a new click.
            stopWaiting();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                stopWaiting();
                send(TrayMouse::RightUp, mouse->globalPosition().toPoint());
            }
        }
        return false;
    }

private:
    void activated(QSystemTrayIcon::ActivationReason reason) {
        const QPoint pointer = QCursor::pos();
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            send(TrayMouse::LeftDown, pointer);
            break;
        case QSystemTrayIcon::DoubleClick:
            send(TrayMouse::LeftDouble, pointer);
            break;
        case QSystemTrayIcon::MiddleClick:
            send(TrayMouse::MiddleDown, pointer);
            break;
        case QSystemTrayIcon::Context:
            send(TrayMouse::RightDown, pointer);
            if (QGuiApplication::mouseButtons() & Qt::RightButton) {
                if (!waiting_)
                    qApp->installEventFilter(this);
                waiting_ = true;
            } else {
                send(TrayMouse::RightUp, pointer);
            }
            break;
        case QSystemTrayIcon::Unknown:
            break;
        }
    }

    void stopWaiting() {
        qApp->removeEventFilter(this);
        waiting_ = false;
    }

    void send(TrayMouse message, QPoint pointer) {
        if (callback_)
            callback_(message, pointer);
    }

    TrayCallback callback_;
    bool waiting_ = false;
};

bool addIcon(const TrayIconRecord& record) {
    // Qt would wait for an area to appear and embed the icon then; the icon
    // is wanted now or not at all.
    if (!record.window || findIcon(record) || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    auto* icon = new QSystemTrayIcon(record.icon, record.window);
    icon->setObjectName(iconName(record.id));
    icon->setToolTip(record.tip);
    new IconMessages(icon, record.callback);
    // Qt hands the menu to the platform's icon when there is one (a
    // StatusNotifierItem over D-Bus), and only then gives the menu a platform
    // menu. An XEmbed icon would pop the menu itself at the right button's
    // press; the window opens it at the release instead, so there it is taken
    // back before any click can reach it.
    if (record.menu) {
        icon->setContextMenu(record.menu);
        if (!record.menu->platformMenu())
            icon->setContextMenu(nullptr);
    }
    icon->show();
    return true;
}

bool deleteIcon(const TrayIconRecord& record) {
    QSystemTrayIcon* icon = findIcon(record);
    if (!icon)
        return false;
    icon->hide();
    delete icon;
    return true;
}

} // namespace

bool Shell_NotifyIcon(TrayCommand command, const TrayIconRecord& record) {
    if (const TrayIconDouble& handler = handlerSlot())
        return handler({command, record});
    switch (command) {
    case NIM_ADD:
        return addIcon(record);
    case NIM_DELETE:
        return deleteIcon(record);
    }
    return false;
}

void setTrayIconDouble(TrayIconDouble handler) {
    handlerSlot() = std::move(handler);
}

} // namespace zendrilo
