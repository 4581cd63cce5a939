#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace zendrilo {

// What the notification area reports about a mouse action on an icon.
enum class TrayMouse {
    Move,
    LeftDown,
    LeftUp,
    LeftDouble,
    RightDown,
    RightUp,
    RightDouble,
    MiddleDown,
    MiddleUp,
    MiddleDouble,
};

// The icon's callback: the mouse action and where the pointer was then.
using TrayCallback = std::function<void(TrayMouse message, QPoint pointer)>;

// One icon in the notification area. Its window and number name it; the
// callback is how the area talks back to that window.
struct TrayIconRecord {
    QWidget* window = nullptr;
    quint32 id = 0;
    QIcon icon;
    QString tip;
    TrayCallback callback;
    // The icon's menu, for an area that opens menus itself (a
    // StatusNotifierItem host reads it over D-Bus and draws it). An area
    // that embeds the icon (XEmbed) never sees it: there the window opens
    // its menu on the callback.
    QMenu* menu = nullptr;
};

enum TrayCommand : int { NIM_ADD = 0, NIM_DELETE = 2 };

// Adds or deletes an icon. Adding fails when the window already has an icon
// with that number or when the desktop has no notification area now; deleting
// fails when there is no such icon. Nothing else happens on failure.
bool Shell_NotifyIcon(TrayCommand command, const TrayIconRecord& record);

struct TrayCall {
    TrayCommand command;
    TrayIconRecord record;
};
// Tests stand in for the notification area: the double takes every add and
// delete and gives its result. An empty function restores the real area.
using TrayIconDouble = std::function<bool(const TrayCall& call)>;
void setTrayIconDouble(TrayIconDouble handler);

} // namespace zendrilo
