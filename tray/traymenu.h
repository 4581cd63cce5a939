#pragma once

#include "platform/desktop/trayicon.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace zendrilo {

// The main window's notification-area icon and the menu it opens. The menu
// belongs to no window: it must still work while a secondary window keeps
// the main window from taking input.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    // quit is the program's one quit command.
    TrayMenu(QWidget* mainWindow, std::function<void()> quit);
    ~TrayMenu() override;

    QMenu* PopupMenu6;
    QAction* Zendrilostarten1;
    QAction* Zendriloschlieen1;
    QAction* N4;
    QAction* Beenden2;

    // The tray start: on exactly "Ja" the icon goes into the notification
    // area and the main window is hidden. When the area takes no icon the
    // window stays, or nothing could ever show it again.
    void startStep(const QString& traySetting);
    // Takes the icon out again; harmless when none was added.
    void removeIcon();

    void Zendrilostarten1Click();
    void Zendriloschlieen1Click();
    void Beenden2Click();
    void TrayIconMessage(TrayMouse message, QPoint pointer);

private:
    TrayIconRecord iconRecord();

    QWidget* mainWindow_;
    std::function<void()> quit_;
};

} // namespace zendrilo
