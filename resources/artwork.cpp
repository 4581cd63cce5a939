/*
 * Paints the program's pictures in code: window strips and panels, button faces, lettering, a
 * sample tray menu and the icons. Symbols are rendered from SVG resources, while the logo at icon
 * sizes is first reduced to a fixed palette. Most painters start from a pixmap filled with one
 * colour, draw over it in a fixed order and return it, so later steps rely on covering earlier
 * ones. The only state kept between calls is the pair of logo drawings cached at 16 and 32 pixels.
 */
#include "resources/artwork.h"

#include "engine/palette.h"

#include <QFile>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <climits>

namespace zendrilo {

namespace {

const QColor teal{tealRgb};
const QColor lightCyan{lightCyanRgb};
const QColor footerBeige{footerBeigeRgb};

// Windows' 8-point dialog font is 11 pixels high; pixel sizes keep the
// pictures the same whatever the screen's dots per inch.
QFont artworkFont(bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(bold);
    // Full hinting spreads the look-alike fonts' letters apart at this size.
    font.setHintingPreference(QFont::PreferDefaultHinting);
    return font;
}

// A new QPixmap has undefined contents, so it must be filled before something is painted on only
// part of it.
QPixmap transparentPixmap(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap filledPixmap(QSize size, const QColor& colour) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The logo reduced to the 16 standard colours with on/off transparency, as
// an icon of that era has to be. Smoothed edges would snap to stray colours,
// so the logo is drawn eight times larger and every pixel takes the colour
// that covers most of its 8 x 8 block: crisp edges, no blends.
QImage drawSixteenColourLogo(int side) {
    constexpr int factor = 8;
    // A 16-pixel logo is rendered at 128 x 128 and a 32-pixel one at 256 x 256, so each result
    // pixel has 64 samples to vote.
    const QImage large = renderSymbol(Symbol::Logo, QSize(side * factor, side * factor));
    const QList<QRgb> palette = standardPalette();
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Votes per palette entry; the last slot counts transparent samples.
            std::array<int, 17> votes{};
            for (int sy = 0; sy < factor; ++sy) {
                // Result pixel (3, 2) reads rows 16 to 23 here, and columns 24 to 31 in the loop
                // below.
                const auto* line = reinterpret_cast<const QRgb*>(large.scanLine(y * factor + sy));
                for (int sx = 0; sx < factor; ++sx) {
                    const QRgb sample = line[x * factor + sx];
                    // Samples less than half opaque vote for transparency. The others are stored
                    // premultiplied, so full red at alpha 128 holds only 128 red; undoing that
                    // keeps edge samples from being matched to a darker palette colour.
                    if (qAlpha(sample) < 128)
                        ++votes[16];
                    else
                        ++votes[nearestPaletteIndex(qUnpremultiply(sample))];
                }
            }
            // max_element returns the first of equal counts. A tie between colours goes to the
            // lower index, and a tie with transparency goes to the colour: 32 samples against 32
            // still give a solid pixel.
            const auto winner = std::max_element(votes.begin(), votes.end()) - votes.begin();
            // Slot 16 has no palette entry and must be caught before the lookup. The other slots
            // index the palette directly, so it needs an entry for each index that
            // nearestPaletteIndex() can return.
            image.setPixel(x, y, winner == 16 ? qRgba(0, 0, 0, 0) : palette[winner]);
        }
    }
    return image;
}

// Drawn once per size: the window icon and the logo glyph are asked for often.
QPixmap sixteenColourLogo(int side) {
    // The first call draws both cached sizes, whichever side it asks for; other sizes are drawn
    // anew each time. The cache holds QImage because these statics live on after main() returns,
    // and a QPixmap must not outlive the application object.
    static const QImage small = drawSixteenColourLogo(16);
    static const QImage large = drawSixteenColourLogo(32);
    return QPixmap::fromImage(side == 16   ? small
                              : side == 32 ? large
                                           : drawSixteenColourLogo(side));
}

// A symbol at menu and button size.
QImage glyphImage(Symbol symbol) {
    // The logo takes the reduced drawing here as well, so menus and buttons show the same picture
    // as the window icon. The conversion gives it the pixel format that renderSymbol() returns.
    if (symbol == Symbol::Logo)
        return sixteenColourLogo(16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return renderSymbol(symbol, QSize(16, 16));
}

enum class ButtonState { Normal, Over, Down };

// Paints from the back to the front: face, frame, inner edge, then symbol and caption. The face
// covers the whole pixmap, so no fill is needed first. A null symbol means a caption alone.
QPixmap paintButton(const QString& caption, const QImage& symbol, QSize size, ButtonState state) {
    QPixmap pixmap(size);
    // The half pixel puts the one-pixel lines on pixel centres: for a width of 100 the frame runs
    // from 0.5 to 99.5, through the first and the last column.
    const QRectF outer(0.5, 0.5, size.width() - 1, size.height() - 1);
    QPainter painter(&pixmap);

    // Face: light, top to bottom; pressed, the shading turns round and darkens.
    QLinearGradient face(0, 0, 0, size.height());
    if (state == ButtonState::Down) {
        face.setColorAt(0, QColor(205, 201, 186));
        face.setColorAt(1, QColor(228, 225, 212));
    } else {
        face.setColorAt(0, QColor(255, 255, 255));
        face.setColorAt(0.6, QColor(246, 245, 238));
        face.setColorAt(1, QColor(226, 222, 206));
    }
    painter.fillRect(pixmap.rect(), face);

    const QColor blue(0, 60, 150);
    const QColor orange(236, 138, 0);
    // A pressed button keeps the blue frame; only the hover state turns it orange.
    painter.setPen(state == ButtonState::Over ? orange : blue);
    painter.drawRect(outer);

    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    if (state == ButtonState::Over) {
        // A warm glow inside the frame, stronger at the foot.
        painter.setPen(QColor(255, 214, 120));
        painter.drawRect(inner);
        painter.setPen(QColor(250, 182, 64));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    } else if (state == ButtonState::Down) {
        // Shadow along the top and left makes the button look sunken. The normal state below has
        // light there and shadow at the foot and right, which makes it look raised.
        painter.setPen(QColor(166, 161, 144));
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
    } else {
        painter.setPen(QColor(255, 255, 255));
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
        // Drawn after the light lines, so the two corners they share, bottom left and top right,
        // end up dark.
        painter.setPen(QColor(214, 208, 188));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
    }

    // Symbol and caption as one group, centred; pressed, it moves by a pixel.
    const QFont font = artworkFont(false);
    const QFontMetrics metrics(font);
    const int gap = symbol.isNull() ? 0 : 4;
    const int textWidth = metrics.horizontalAdvance(caption);
    const int groupWidth = (symbol.isNull() ? 0 : symbol.width()) + gap + textWidth;
    // With a width of 100, a 16-pixel symbol and 40 pixels of text, the group is 60 wide: the
    // symbol starts at 20 and the text at 40. A caption too wide for the button starts at 3 and
    // runs off the right side, so its beginning stays readable.
    int x = std::max(3, (size.width() - groupWidth) / 2);
    const int shift = state == ButtonState::Down ? 1 : 0;
    if (!symbol.isNull()) {
        const int y = (size.height() - symbol.height()) / 2;
        painter.drawImage(QPoint(x + shift, y + shift), symbol);
        x += symbol.width() + gap;
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText() takes the baseline, not the top of the text. For a height of 25 and a font 13
    // high with an ascent of 11, that is 6 + 11 = 17.
    const int baseline = (size.height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPoint(x + shift, baseline + shift), caption);
    return pixmap;
}

} // namespace

// Written out by hand: a symbol added to the enum needs a place here and a case in symbolPath().
QList<Symbol> allSymbols() {
    return {Symbol::CurvedArrow,   Symbol::FileCard, Symbol::Floppy,      Symbol::PowerOff,
            Symbol::BrowserGlobe,  Symbol::Envelope, Symbol::ShieldGlobe, Symbol::QuestionMark,
            Symbol::SystemCard,    Symbol::Logo,     Symbol::Feather,     Symbol::GridLines,
            Symbol::ComputerGlobe, Symbol::HelpBook, Symbol::FolderTools, Symbol::FileBox};
}

QString symbolPath(Symbol symbol) {
    const char* name = "";
    // There is no default case, so a compiler that checks switches can point out a symbol without
    // a name.
    switch (symbol) {
    case Symbol::CurvedArrow:
        name = "curved-arrow";
        break;
    case Symbol::FileCard:
        name = "file-card";
        break;
    case Symbol::Floppy:
        name = "floppy";
        break;
    case Symbol::PowerOff:
        name = "power-off";
        break;
    case Symbol::BrowserGlobe:
        name = "browser-globe";
        break;
    case Symbol::Envelope:
        name = "envelope";
        break;
    case Symbol::ShieldGlobe:
        name = "shield-globe";
        break;
    case Symbol::QuestionMark:
        name = "question-mark";
        break;
    case Symbol::SystemCard:
        name = "system-card";
        break;
    case Symbol::Logo:
        name = "logo";
        break;
    case Symbol::Feather:
        name = "feather";
        break;
    case Symbol::GridLines:
        name = "grid-lines";
        break;
    case Symbol::ComputerGlobe:
        name = "computer-globe";
        break;
    case Symbol::HelpBook:
        name = "help-book";
        break;
    case Symbol::FolderTools:
        name = "folder-tools";
        break;
    case Symbol::FileBox:
        name = "file-box";
        break;
    }
    // The ":/" prefix addresses files built into the program as Qt resources, so these names must
    // match the resource entries exactly.
    return QStringLiteral(":/zendrilo/symbols/%1.svg").arg(QLatin1String(name));
}

// The drawing is stretched to fill the size, so a size of other proportions distorts it. If the
// SVG can't be loaded, the caller gets a fully transparent image of the size asked for, not a null
// one.
QImage renderSymbol(Symbol symbol, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(symbolPath(symbol));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return image;
}

QPixmap headerStrip() {
    const QSize size(742, 41);
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Teal with the top-right corner rounded off.
    const qreal radius = 18;
    QPainterPath shape;
    shape.moveTo(0, 0);
    shape.lineTo(size.width() - radius, 0);
    // The arc's circle fits the square from x = 706 to 742. It starts at 90 degrees, the point
    // (724, 0) where the top line ended, and turns clockwise to (742, 18); the pixels outside it
    // stay transparent.
    shape.arcTo(QRectF(size.width() - 2 * radius, 0, 2 * radius, 2 * radius), 90, -90);
    shape.lineTo(size.width(), size.height());
    shape.lineTo(0, size.height());
    shape.closeSubpath();
    painter.fillPath(shape, teal);

    // Inset line right above the grid; the sidebar covers its left part.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(lightCyan);
    // drawLine() includes both end points, hence the -1: the line fills row 40, the last one, from
    // column 0 to 741.
    painter.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    return pixmap;
}

QPixmap sidebarBackground() {
    return filledPixmap(QSize(169, 465), teal);
}

QPixmap sidebarPanel(const QString& title, QSize size) {
    QPixmap pixmap = filledPixmap(size, teal);
    QPainter painter(&pixmap);
    const QFont font = artworkFont(true);
    const QFontMetrics metrics(font);

    // A group frame whose top line runs through the middle of the title.
    const int titleLeft = 8;
    // A font 13 pixels high gives 6, so the frame's top line lies at 6.5, level with the middle of
    // the title.
    const int frameTop = metrics.height() / 2;
    const QRectF frame(0.5, frameTop + 0.5, size.width() - 1, size.height() - frameTop - 1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRoundedRect(frame, 3, 3);

    // Painted over the finished frame in the ground colour, this box opens a gap in the top line,
    // three pixels wider than the title on each side. It has to come after the frame and before
    // the text.
    const QRect titleBox(titleLeft - 3, 0, metrics.horizontalAdvance(title) + 6, metrics.height());
    painter.fillRect(titleBox, teal);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    // The title is written with the white pen still set from the frame.
    painter.drawText(QPoint(titleLeft, metrics.ascent()), title);
    return pixmap;
}

QPixmap separatorStrip() {
    const QSize size(13, 464);
    QPixmap pixmap = filledPixmap(size, teal);
    QPainter painter(&pixmap);
    painter.setPen(lightCyan);
    // The middle of 13 columns is column 6, so the line at the top runs from there to column 12.
    const int middle = size.width() / 2;
    painter.drawLine(middle, 0, middle, size.height() - 1);
    // Turns right at the top to meet the header's inset line above the grid.
    painter.drawLine(middle, 0, size.width() - 1, 0);
    return pixmap;
}

QPixmap footerStrip() {
    const QSize size(742, 23);
    QPixmap pixmap = filledPixmap(size, footerBeige);
    QPainter painter(&pixmap);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, 0, size.width() - 1, 0);
    // Etched divider: a dark line with a light one beside it.
    painter.setPen(QColor(172, 168, 153));
    // Rows 3 to 19 of 23, which leaves three rows free at each end.
    painter.drawLine(footerDividerX, 3, footerDividerX, size.height() - 4);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(footerDividerX + 1, 3, footerDividerX + 1, size.height() - 4);
    return pixmap;
}

QPixmap smallLogo() {
    // The crisp 16-colour drawing reads better this small than a smoothed one.
    return sixteenColourLogo(16);
}

// The order matters: drawSixteenColourLogo() looks colours up here by the index it gets from
// nearestPaletteIndex().
QList<QRgb> standardPalette() {
    return {iconPalette.begin(), iconPalette.end()};
}

// Holding both sizes lets each place take a drawing made for it, since scaling would blur the hard
// pixel edges.
QIcon windowIcon() {
    QIcon icon;
    icon.addPixmap(sixteenColourLogo(32));
    icon.addPixmap(sixteenColourLogo(16));
    return icon;
}

QIcon menuGlyph(Symbol symbol) {
    // A double-size drawing keeps menus sharp on high-density screens.
    QIcon icon(QPixmap::fromImage(glyphImage(symbol)));
    icon.addPixmap(symbol == Symbol::Logo
                       ? sixteenColourLogo(32)
                       : QPixmap::fromImage(renderSymbol(symbol, QSize(32, 32))));
    return icon;
}

ButtonPictures sideButtonPictures(const QString& caption, std::optional<Symbol> symbol,
                                  QSize size) {
    // Without a symbol the glyph is a null image, which makes paintButton() leave out the gap as
    // well and centre the caption alone.
    const QImage glyph = symbol ? glyphImage(*symbol) : QImage();
    ButtonPictures pictures;
    pictures.normal = paintButton(caption, glyph, size, ButtonState::Normal);
    pictures.over = paintButton(caption, glyph, size, ButtonState::Over);
    pictures.down = paintButton(caption, glyph, size, ButtonState::Down);
    // The same picture serves both states; QPixmap shares its data, so this costs no further
    // drawing.
    pictures.up = pictures.over;
    pictures.caption = caption;
    return pictures;
}

QPixmap footerBar(QSize size) {
    QPixmap pixmap = filledPixmap(size, teal);
    QPainter painter(&pixmap);
    painter.setPen(lightCyan);
    painter.drawLine(0, 0, size.width() - 1, 0);
    return pixmap;
}

// Built like sidebarPanel(), but on white and with a text colour of its own, so the pen has to be
// set again after the frame.
QPixmap titledFrame(const QString& title, QSize size) {
    QPixmap pixmap = filledPixmap(size, Qt::white);
    QPainter painter(&pixmap);
    const QFont font = artworkFont(true);
    const QFontMetrics metrics(font);
    const int frameTop = metrics.height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(160, 174, 196), 1));
    painter.drawRoundedRect(
        QRectF(0.5, frameTop + 0.5, size.width() - 1, size.height() - frameTop - 1), 5, 5);
    const int titleLeft = 10;
    // The patch must have the ground's colour, or it would show as a box behind the title.
    painter.fillRect(
        QRect(titleLeft - 3, 0, metrics.horizontalAdvance(title) + 6, metrics.height()), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(0, 40, 128));
    painter.drawText(QPoint(titleLeft, metrics.ascent()), title);
    return pixmap;
}

namespace {

// Large bold letters. The look-alike bold face is light at this size, so the
// outline is drawn as well to give the strokes their weight.
QPixmap lettering(const QString& text, QSize size, int pixelSize, bool framed) {
    QPixmap pixmap = filledPixmap(size, Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = artworkFont(true);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    // Unframed text starts two pixels in, which leaves room for the part of the outline that
    // reaches beyond the letters.
    const int left = framed ? (size.width() - width) / 2 : 2;
    const int baseline = (size.height() - metrics.height()) / 2 + metrics.ascent();
    QPainterPath path;
    // As a path, the letters can be filled and outlined in one call. addText() takes the baseline,
    // as drawText() does.
    path.addText(left, baseline, font, text);
    // Half of the pen lies outside the letter's edge, so each stroke grows by 0.8 pixels on either
    // side. Round joins keep sharp corners from growing spikes.
    painter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    if (framed) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The black brush is still set from the letters; left in place, it would fill the frame
        // and cover the text.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 2));
        // A pen two pixels wide, centred one pixel inside the edge, covers exactly the outermost
        // two pixels.
        painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    }
    return pixmap;
}

} // namespace

QPixmap makerLettering() {
    return lettering(QStringLiteral("Quorvant"), QSize(141, 33), 26, false);
}

QPixmap productLettering() {
    return lettering(QStringLiteral("Zendrilo"), QSize(247, 42), 28, true);
}

QPixmap trayMenuPicture() {
    const QSize size(260, 81);
    QPixmap pixmap = filledPixmap(size, Qt::white);
    QPainter painter(&pixmap);

    // The taskbar's notification area along the foot, with the program's icon.
    const int barTop = size.height() - 20;
    QLinearGradient bar(0, barTop, 0, size.height());
    bar.setColorAt(0, QColor(48, 136, 232));
    bar.setColorAt(1, QColor(22, 92, 200));
    painter.fillRect(QRect(0, barTop, size.width(), size.height() - barTop), bar);
    painter.setPen(QColor(120, 180, 245));
    painter.drawLine(0, barTop, size.width() - 1, barTop);
    const int iconX = 196;
    // A 16-pixel icon in the 20-pixel bar leaves two rows free above and below.
    painter.drawPixmap(iconX, barTop + 2, sixteenColourLogo(16));
    QFont clockFont = artworkFont(false);
    painter.setFont(clockFont);
    painter.setPen(Qt::white);
    // The clock's box starts at 216 and is 42 wide, so it ends two pixels short of the right edge.
    painter.drawText(QRect(iconX + 20, barTop, size.width() - iconX - 22, size.height() - barTop),
                     Qt::AlignCenter, QStringLiteral("12:00"));

    // The menu in the flat skin's look: button-face ground, bold Tahoma.
    const QRect menu(iconX - 130, 1, 136, barTop - 2);
    painter.fillRect(menu, footerBeige);
    painter.setPen(QColor(128, 128, 128));
    // With a one-pixel pen, drawRect() paints one pixel more than the rectangle's width and
    // height, so it is made smaller to stay on the menu's own ground.
    painter.drawRect(menu.adjusted(0, 0, -1, -1));
    painter.setFont(artworkFont(true));
    const int itemHeight = 16;
    const int textLeft = menu.left() + 28;
    auto item = [&](int top, const QString& text, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(QRect(textLeft, top, menu.right() - textLeft, itemHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    // The items start at rows 3, 19 and 42, with the separator at row 38 between the last two. The
    // last item ends at row 57, just inside the menu's frame, so one more item would need a taller
    // picture.
    int top = menu.top() + 2;
    item(top, QStringLiteral("Zendrilo starten"), Qt::black);
    top += itemHeight;
    item(top, QStringLiteral("Zendrilo schließen"), QColor(128, 128, 128));
    top += itemHeight;
    painter.setPen(QColor(172, 168, 153));
    painter.drawLine(menu.left() + 4, top + 3, menu.right() - 4, top + 3);
    top += 7;
    item(top, QStringLiteral("Beenden"), Qt::black);
    return pixmap;
}

} // namespace zendrilo
