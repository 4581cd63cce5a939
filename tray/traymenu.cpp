/*
 * Puts a menu behind a notification-area icon, through which the main window can be shown and
 * hidden and the program ended. Control starts at startStep, which adds the icon and hides the
 * window; from then on the icon's callback leads to TrayIconMessage, which pops up the menu, and
 * its items call the click handlers. The show and hide handlers keep the two items in step with
 * the window, so that just one of them is enabled.
 */
#include "tray/traymenu.h"

#include "controls/menuskin.h"
#include "platform/desktop/errorbox.h"
#include "settings/settings.h"

#include <QMenu>
#include <QWidget>

namespace zendrilo {

namespace {
// Makes the menu the connection's context as well as the action's owner, so deleting the menu ends
// both. The handler is copied into the connection and runs inside guarded.
template <typename Handler>
QAction* item(QMenu* menu, const char* name, const QString& caption, Handler handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, menu, [handler] { guarded(handler); });
    return action;
}
} // namespace

TrayMenu::TrayMenu(QWidget* mainWindow, std::function<void()> quit)
    : QObject(mainWindow), mainWindow_(mainWindow), quit_(std::move(quit)) {
    // No parent widget: a blocked main window would block its child menus.
    PopupMenu6 = new QMenu;
    PopupMenu6->setObjectName(QStringLiteral("PopupMenu6"));
    Zendrilostarten1 = item(PopupMenu6, "Zendrilostarten1", QStringLiteral("Zendrilo starten"),
                            [this] { Zendrilostarten1Click(); });
    Zendriloschlieen1 = item(PopupMenu6, "Zendriloschlieen1", QStringLiteral("Zendrilo schließen"),
                             [this] { Zendriloschlieen1Click(); });
    N4 = PopupMenu6->addSeparator();
    N4->setObjectName(QStringLiteral("N4"));
    Beenden2 = item(PopupMenu6, "Beenden2", QStringLiteral("Beenden"), [this] { Beenden2Click(); });
    // Set for a tray start, in which the window is hidden.
    Zendriloschlieen1->setEnabled(false);
    PopupMenu6->setDefaultAction(Zendrilostarten1);
    applyMenuSkin(PopupMenu6);
}

TrayMenu::~TrayMenu() {
    // With no parent, the menu is freed here alone. Its actions go with it, and so do the
    // connections whose handlers hold this.
    delete PopupMenu6;
}

TrayIconRecord TrayMenu::iconRecord() {
    TrayIconRecord record;
    record.window = mainWindow_;
    record.id = 0;
    record.icon = mainWindow_->windowIcon();
    record.tip = QStringLiteral("Zendrilo");
    record.menu = PopupMenu6;
    record.callback = [this](TrayMouse message, QPoint pointer) {
        guarded([this, message, pointer] { TrayIconMessage(message, pointer); });
    };
    return record;
}

void TrayMenu::startStep(const QString& traySetting) {
    if (!startsInTray(traySetting))
        return;
    // Adding comes before hiding: a refusal returns here with the window still on screen.
    if (!Shell_NotifyIcon(NIM_ADD, iconRecord()))
        return;
    mainWindow_->hide();
}

void TrayMenu::removeIcon() {
    // The area's refusal, when there is no icon, means nothing here.
    Shell_NotifyIcon(NIM_DELETE, iconRecord());
}

void TrayMenu::TrayIconMessage(TrayMouse message, QPoint pointer) {
    if (message != TrayMouse::RightUp)
        return;
    // The program comes to the front first, also while its window is hidden.
    mainWindow_->activateWindow();
    PopupMenu6->popup(pointer);
}

void TrayMenu::Zendrilostarten1Click() {
    // A window already shown is left as it is, neither raised nor activated.
    if (mainWindow_->isVisible())
        return;
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
    Zendrilostarten1->setEnabled(false);
    Zendriloschlieen1->setEnabled(true);
}

void TrayMenu::Zendriloschlieen1Click() {
    if (!mainWindow_->isVisible())
        return;
    mainWindow_->hide();
    Zendrilostarten1->setEnabled(true);
    Zendriloschlieen1->setEnabled(false);
}

void TrayMenu::Beenden2Click() {
    quit_();
}

} // namespace zendrilo
