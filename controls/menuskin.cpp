/*
 * Draws and measures menus and menu bars in one flat look, and puts that look on existing widgets.
 * Applying the skin gathers a widget's menus, bars and reachable submenus, then gives each the
 * shared style and the menu font. From then on Qt calls the style: the metrics, hints and content
 * sizes settle the layout, and the primitive and control drawing paint into the rectangles that
 * result. Sizing and drawing share the same column widths and font rules, so a change on one side
 * needs its match on the other. Elements that aren't part of a menu go to the base style.
 */
#include "controls/menuskin.h"

#include "platform/desktop/fonts.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>

namespace zendrilo {

namespace {

// The item width reserves this gap and the arrow room, and the text rectangle leaves out the same
// two amounts; changing the value here keeps both in step.
constexpr int textGap = 8;      // between the icon column and the text
constexpr int arrowWidth = 16;  // room for a submenu arrow at the right
constexpr int shortcutGap = 24; // between a caption and its shortcut
constexpr int itemHeight = 22;  // at least; more when the font needs it
constexpr int separatorHeight = 7;

// Filled by position in coloursOf, so the order of the fields must match the order of the
// initialisers there.
struct Colours {
    QColor face;
    QColor highlight;
    QColor highlightedText;
    QColor text;
};

// Reads the Active group whatever state the widget is in, so a menu keeps its colours when its
// window is inactive. Disabled text isn't taken from the palette; drawControl picks that colour
// itself.
Colours coloursOf(const QPalette& palette) {
    return {palette.color(QPalette::Active, QPalette::Button),
            palette.color(QPalette::Active, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::HighlightedText),
            palette.color(QPalette::Active, QPalette::WindowText)};
}

void drawSelection(QPainter* painter, const QRect& rect, const QColor& highlight) {
    painter->fillRect(rect, highlight);
    painter->setPen(highlight);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
    // rectangle shrinks by one to keep the frame inside the item.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

// Draws a dot for an exclusive item and a tick for any other. The painter is saved and restored
// here so that antialiasing, pen and brush don't carry over to the icon and text drawn next.
void drawCheckMark(QPainter* painter, const QRect& box, bool exclusive, const QColor& colour) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (exclusive) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawEllipse(QRectF(box.center().x() - 2.5, box.center().y() - 2.5, 6, 6));
    } else {
        painter->setPen(QPen(colour, 2));
        const QPointF c = QRectF(box).center();
        // Offsets from the centre: the tick runs from 4 left, down to 3 below, then up to 4 right
        // and 3 above. That makes it 8 by 6, which fits the 18-pixel box of a 22-pixel item.
        const QPointF mark[] = {c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)};
        painter->drawPolyline(mark, 3);
    }
    painter->restore();
}

// With either flag the ampersand of "&File" is not drawn as a character; the style hint decides
// only whether the F is underlined.
int mnemonicFlags(const QStyle* style, const QStyleOption* option, const QWidget* widget) {
    return style->styleHint(QStyle::SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic
                                                                          : Qt::TextHideMnemonic;
}

// Qt hands the items a font whose attributes are all marked inherited, and a
// painter given such a font keeps its device's font. Marked as set, the
// item's font is drawn whatever painter draws it.
QFont drawingFont(QFont font) {
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

// A menu bar hands its items the action's own font, not the bar's.
QFont menuBarFont(const QStyleOptionMenuItem* item, const QWidget* bar) {
    // Attributes the action's font sets itself win, and the bar's font fills in the rest.
    // Measuring and drawing both come through here, so they agree on the width.
    return drawingFont(bar ? item->font.resolve(bar->font()) : item->font);
}

// Qt reserves the shortcut column only from the first item with a shortcut
// on, so a caption above it could reach into the column. The gap belongs to
// the whole menu instead.
bool showsShortcuts(const QWidget* widget) {
    // A null widget or one that isn't a menu gives false, and so no gap.
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (!menu)
        return false;
    for (const QAction* action : menu->actions()) {
        // Hidden actions and separators show no shortcut, so they must not widen the menu.
        if (!action->isVisible() || action->isSeparator())
            continue;
        if (action->text().contains(u'\t') || !action->shortcut().isEmpty())
            return true;
    }
    return false;
}

} // namespace

MenuSkin::MenuSkin() = default;

QFont MenuSkin::menuFont() {
    QFont font = classicFont(QStringLiteral("Tahoma"));
    font.setBold(true);
    return font;
}

// Finds the skin among the application's direct children and makes it on the first call. The
// application object must exist before this is called.
MenuSkin* MenuSkin::instance() {
    // The application owns the one skin, so nothing of it outlives the
    // application object; widgets keep only a guarded pointer to their style.
    auto* skin = qApp->findChild<MenuSkin*>(QString(), Qt::FindDirectChildrenOnly);
    if (!skin) {
        skin = new MenuSkin;
        skin->setParent(qApp);
    }
    return skin;
}

// Does nothing for null. Any other widget may be passed: if it is no menu or bar itself, just the
// menus and bars found beneath it are skinned.
void applyMenuSkin(QWidget* menuOrMenuBar) {
    if (!menuOrMenuBar)
        return;
    MenuSkin* skin = MenuSkin::instance();
    QList<QWidget*> targets;
    if (qobject_cast<QMenu*>(menuOrMenuBar) || qobject_cast<QMenuBar*>(menuOrMenuBar))
        targets.append(menuOrMenuBar);
    for (QMenu* menu : menuOrMenuBar->findChildren<QMenu*>())
        targets.append(menu);
    for (QMenuBar* bar : menuOrMenuBar->findChildren<QMenuBar*>())
        targets.append(bar);
    // Submenus need not be children of the menu that opens them.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        // The list grows while it is walked, so the loop goes by index and submenus of submenus
        // get their turn. The contains test keeps a menu reached twice from being added again,
        // which also ends the walk if menus refer to each other in a circle.
        for (QAction* action : targets[i]->actions()) {
            QMenu* submenu = action->menu();
            if (submenu && !targets.contains(submenu))
                targets.append(submenu);
        }
    }
    for (QWidget* target : targets) {
        // A widget doesn't take ownership of the style it is given, so one skin can serve every
        // target.
        target->setStyle(skin);
        target->setFont(MenuSkin::menuFont());
    }
}

void MenuSkin::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_PanelMenu:
    case PE_PanelMenuBar:
        painter->fillRect(option->rect, coloursOf(option->palette).face);
        return;
    case PE_FrameMenu:
        // The ordinary raised frame, not a flat one.
        qDrawWinPanel(painter, option->rect, option->palette, false, nullptr);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void MenuSkin::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    switch (element) {
    case CE_MenuEmptyArea:
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, coloursOf(option->palette).face);
        return;
    case CE_MenuItem:
    case CE_MenuBarItem:
        break;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return;
    const Colours colours = coloursOf(item->palette);
    const QRect rect = item->rect;
    const bool enabled = item->state & State_Enabled;
    // A disabled item never counts as selected. A menu bar item also counts while it is pressed or
    // its menu is open, which Qt reports as sunken.
    const bool selected = enabled && (item->state & State_Selected ||
                                      (element == CE_MenuBarItem && item->state & State_Sunken));
    const QColor textColour = enabled ? colours.text : inactiveCaptionColour();
    const int textFlags = Qt::TextSingleLine | mnemonicFlags(this, option, widget);
    painter->save();
    // The whole item is filled first, so nothing of an earlier highlight stays behind once the
    // selection moves on.
    painter->fillRect(rect, colours.face);

    if (element == CE_MenuBarItem) {
        if (selected)
            drawSelection(painter, rect, colours.highlight);
        painter->setFont(menuBarFont(item, widget));
        painter->setPen(textColour);
        painter->drawText(rect, Qt::AlignCenter | textFlags, item->text);
        painter->restore();
        return;
    }

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int left = rect.left() + iconColumnWidth + textGap;
        painter->fillRect(QRect(left, rect.center().y(), rect.right() - left, 1), colours.face);
        painter->restore();
        return;
    }
    if (selected)
        drawSelection(painter, rect, colours.highlight);

    const QRect column(rect.left(), rect.top(), iconColumnWidth, rect.height());
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        // The box leaves 2 pixels free on each side of the smaller dimension: a 22-pixel item
        // gives min(24, 22) - 4 = 18.
        const int side = std::min(iconColumnWidth, rect.height()) - 4;
        QRect box(0, 0, side, side);
        box.moveCenter(column.center());
        painter->fillRect(box, colours.highlight);
        // A checked item with an icon gets no mark; the highlighted square stays visible around
        // the icon instead.
        if (item->icon.isNull())
            drawCheckMark(painter, box, item->checkType == QStyleOptionMenuItem::Exclusive,
                          colours.highlightedText);
    }
    if (!item->icon.isNull()) {
        const int extent = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
        const QPixmap picture =
            item->icon.pixmap(QSize(extent, extent), enabled ? QIcon::Normal : QIcon::Disabled);
        // On a high-density screen the pixmap holds more pixels than it covers, so it is centred
        // by its device-independent size.
        QRect place(QPoint(), picture.deviceIndependentSize().toSize());
        place.moveCenter(column.center());
        painter->drawPixmap(place, picture);
    }

    QRect textRect = rect.adjusted(iconColumnWidth + textGap, 0, -arrowWidth, 0);
    painter->setFont(drawingFont(item->font));
    painter->setPen(textColour);
    // Qt passes caption and shortcut in one string split by a tab: "Open\tCtrl+O" draws "Open" at
    // the left and "Ctrl+O" at the right. Without a tab the index is -1, and left(-1) returns the
    // whole text.
    const qsizetype tab = item->text.indexOf(u'\t');
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | textFlags, item->text.left(tab));
    if (tab >= 0)
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | textFlags,
                          item->text.mid(tab + 1));

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow's tip lies 6 pixels in from the right edge and its base 4 further in, so it
        // stays within the arrow room that the text leaves free.
        const QPointF tip(rect.right() - 6, rect.center().y() + 0.5);
        const QPointF arrow[] = {tip + QPointF(-4, -4), tip, tip + QPointF(-4, 4)};
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(textColour);
        painter->drawPolygon(arrow, 3);
    }
    painter->restore();
}

QSize MenuSkin::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && item) {
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(iconColumnWidth, separatorHeight);
        // Qt measured the caption in the item's font, the one drawn with.
        const QFontMetrics metrics(item->font);
        const bool gap = item->reservedShortcutWidth > 0 || showsShortcuts(widget);
        // A caption 100 pixels wide gives 24 + 8 + 100 + 16 = 148, or 172 in a menu that shows
        // shortcuts.
        const int width =
            iconColumnWidth + textGap + size.width() + (gap ? shortcutGap : 0) + arrowWidth;
        // A font 13 pixels high needs 21, so the minimum of 22 holds; one 16 pixels high gives 24.
        return QSize(width, std::max({itemHeight, metrics.height() + 8, size.height()}));
    }
    if (type == CT_MenuBarItem && item) {
        const QFontMetrics metrics(menuBarFont(item, widget));
        // Adds 7 pixels at each side and 3 above and below; drawControl centres the text, which
        // shares the room out evenly.
        return QSize(size.width() + 14, std::max(size.height(), metrics.height()) + 6);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuSkin::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth:
        // Matches the two-pixel raised frame drawn for PE_FrameMenu; a smaller width would let
        // items cover the frame.
        return 2;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
        return 0;
    case PM_SmallIconSize:
        // drawControl asks for this size through the proxy when it fetches an icon; 16 leaves 4
        // pixels at each side of the 24-pixel column.
        return 16;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int MenuSkin::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_Menu_AllowActiveAndDisabled:
        // Disabled items can't become the active one, in line with drawControl, which never
        // highlights them.
        return 0;
    case SH_Menu_FlashTriggeredItem:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace zendrilo
