#pragma once

#include "controls/buttonpictures.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>

namespace zendrilo {

// The colours the artwork is built from; windows that paint next to it use
// the same ones.
inline constexpr QRgb tealRgb = qRgb(0, 128, 128);
inline constexpr QRgb lightCyanRgb = qRgb(168, 232, 232);
inline constexpr QRgb footerBeigeRgb = qRgb(236, 233, 216);

// Small pictures kept as SVG files in the resources.
enum class Symbol {
    CurvedArrow,   // blue curved arrow: extract
    FileCard,      // yellow file card: new file type
    Floppy,        // floppy disk: save
    PowerOff,      // red power symbol: quit
    BrowserGlobe,  // browser globe: web site
    Envelope,      // envelope: mail
    ShieldGlobe,   // globe behind a shield: support
    QuestionMark,  // blue question mark: help
    SystemCard,    // yellow system card: system information
    Logo,          // the program's round logo
    Feather,       // red feather: colours
    GridLines,     // grid: grid lines
    ComputerGlobe, // computer with a globe: support, in the About window
    HelpBook,      // purple book with a yellow question mark
    FolderTools,   // yellow folder with tools
    FileBox,       // yellow file box
};

QList<Symbol> allSymbols();
// Resource path of a symbol's SVG file.
QString symbolPath(Symbol symbol);
// The symbol rendered at the given size on a transparent background.
QImage renderSymbol(Symbol symbol, QSize size);

// Main window artwork, each at its size in the window's layout.
QPixmap headerStrip();                                  // 742 x 41
QPixmap sidebarBackground();                            // 169 x 465
QPixmap sidebarPanel(const QString& title, QSize size); // 153 x 177, 153 x 66
QPixmap separatorStrip();                               // 13 x 464
QPixmap footerStrip();                                  // 742 x 23
inline constexpr int footerDividerX = 620;
QPixmap smallLogo(); // 16 x 16, transparent

// The program's icon in 16 standard colours, 32 x 32 and 16 x 16; also the
// tray icon.
QIcon windowIcon();
// The 16 colours the window icon may use: the standard VGA palette.
QList<QRgb> standardPalette();

// 16 x 16 picture beside a menu item.
QIcon menuGlyph(Symbol symbol);

// The four pictures of an image button. "up" is the same picture as "over".
ButtonPictures sideButtonPictures(const QString& caption, std::optional<Symbol> symbol, QSize size);

// What a side button shows: its caption, its symbol if any, and its size.
struct ButtonFace {
    QString caption;
    std::optional<Symbol> symbol;
    QSize size;
};

// Teal bar across the foot of a secondary window, with a light top edge.
QPixmap footerBar(QSize size);
// Thin frame with round corners, its title in bold dark blue at the top left.
QPixmap titledFrame(const QString& title, QSize size);
// The About window's letterings: the maker's name in bold black on white
// (141 x 33) and the product's name in bold within a black frame (247 x 42).
QPixmap makerLettering();
QPixmap productLettering();
// The tray menu opened above the notification area, as the options window
// shows it (260 x 81).
QPixmap trayMenuPicture();

} // namespace zendrilo
