// Draws every picture of the artwork on one sheet: the main window's pictures
// in their places, then each button in its three looks, the symbols at three
// sizes and the window icon enlarged.
//
//   zendrilo-artwork-sheet docs/artwork.png

#include "app/sidebuttons.h"
#include "platform/desktop/fonts.h"
#include "resources/artwork.h"

#include <QApplication>
#include <QPainter>
#include <QTextStream>

using namespace zendrilo;

namespace {

// A picture and the place of its top-left corner in the client area.
struct Placed {
    QPoint at;
    QPixmap picture;
};

// The main window's client area as its layout stacks the pictures.
QImage mainWindowArtwork() {
    QImage image(742, 499, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QList<ButtonFace> buttons = sideButtonFaceList();
    // The index is the row in the side button table, not the number in the button's name:
    // button(10) draws ImageButton12, "Beenden".
    auto button = [&](int index) {
        return sideButtonPictures(buttons[index].caption, buttons[index].symbol,
                                  buttons[index].size)
            .normal;
    };
    // Painted from first to last, so a later picture covers an earlier one. Each panel must stand
    // before the buttons that lie on it: the "Internet" panel covers y 216 to 392, and its buttons
    // at 248, 280 and 312 would vanish under it if they came first.
    const QList<Placed> stack = {
        {{0, 0}, headerStrip()},
        {{0, 40}, sidebarBackground()},
        {{8, 32}, sidebarPanel(QStringLiteral("Konfigurationen"), QSize(153, 177))},
        {{717, 7}, smallLogo()},
        {{162, 40}, separatorStrip()},
        {{16, 4}, button(0)},
        {{16, 64}, button(1)},
        {{16, 96}, button(2)},
        {{0, 476}, footerStrip()},
        {{158, 4}, button(3)},
        {{298, 4}, button(4)},
        {{456, 4}, button(5)},
        {{593, 4}, button(6)},
        {{8, 216}, sidebarPanel(QStringLiteral("Internet"), QSize(153, 177))},
        {{16, 312}, button(7)},
        {{16, 248}, button(8)},
        {{16, 280}, button(9)},
        {{8, 400}, sidebarPanel(QStringLiteral("Beenden"), QSize(153, 66))},
        {{16, 424}, button(10)},
    };
    for (const Placed& placed : stack)
        painter.drawPixmap(placed.at, placed.picture);

    // A size in pixels keeps the text the same height whatever the screen's resolution.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, not the top edge. The 10 added to 481 brings the text down to
    // where the window's footer label, placed by its top at 481, shows it.
    painter.drawText(QPoint(8, 481 + 10),
                     QStringLiteral("Drücken Sie F1, um die Hilfe aufzurufen."));
    // A fixed time, so the sheet does not change from run to run.
    painter.drawText(QPoint(648, 481 + 10), QStringLiteral("09:05:07 Uhr"));

    // A few cells of the grid, drawn as the grid draws them.
    const QImage icon = windowIcon().pixmap(32).toImage();
    for (int n = 0; n < 3; ++n) {
        // Cells are 109 pixels apart, so the three start at x 175, 284 and 393; the icon of the
        // last one lands at (449, 65).
        const QPoint cell(175 + n * 109, 41);
        painter.drawText(cell + QPoint(2, 2 + 10), QStringLiteral("zendrilo.exe Icon %1").arg(n));
        painter.drawImage(cell + QPoint(56, 24), icon);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Qt takes its own options out of argc and argv here, so the argument counts tested below are
    // those of the sheet alone.
    QApplication app(argc, argv);
    registerWindowFonts();
    if (argc < 2) {
        QTextStream(stderr) << "usage: zendrilo-artwork-sheet OUTPUT.png\n";
        return 2;
    }

    QImage sheet(1260, 880, QImage::Format_RGB32);
    sheet.fill(QColor(250, 250, 250));
    QPainter painter(&sheet);
    painter.drawImage(QPoint(10, 10), mainWindowArtwork());

    // Buttons: normal, over, down side by side.
    int y = 10;
    // The main window picture ends at x 752. The three looks start at 770, 898 and 1026, and the
    // step of 128 leaves 8 pixels beside the widest button of 120.
    const int buttonsLeft = 770;
    for (const ButtonFace& art : sideButtonFaceList()) {
        const ButtonPictures pictures = sideButtonPictures(art.caption, art.symbol, art.size);
        int x = buttonsLeft;
        for (const QPixmap& picture : {pictures.normal, pictures.over, pictures.down}) {
            painter.drawPixmap(x, y, picture);
            x += 128;
        }
        y += 30;
    }
    // Text buttons without a symbol follow in the same three columns. Eleven side buttons at 30
    // pixels each have moved y from 10 to 340, and these four end the block at 444.
    for (const QString& caption : {QStringLiteral("OK"), QStringLiteral("Systeminfo..."),
                                   QStringLiteral("Hinzufügen"), QStringLiteral("Suchen")}) {
        const ButtonPictures pictures = sideButtonPictures(caption, std::nullopt, QSize(73, 21));
        int x = buttonsLeft;
        for (const QPixmap& picture : {pictures.normal, pictures.over, pictures.down}) {
            painter.drawPixmap(x, y, picture);
            x += 128;
        }
        y += 26;
    }

    // Symbols at 16, 32 and 64 pixels.
    int x = 10;
    // Just below the main window picture, which ends at y 509.
    y = 520;
    // Each symbol has a column of 68 pixels, 64 for its largest size and 4 of gap. Eighteen
    // columns fit the sheet's width; a nineteenth would start at x 1234 and be cut off.
    for (Symbol symbol : allSymbols()) {
        painter.drawImage(QPoint(x, y), renderSymbol(symbol, QSize(16, 16)));
        painter.drawImage(QPoint(x, y + 22), renderSymbol(symbol, QSize(32, 32)));
        painter.drawImage(QPoint(x, y + 60), renderSymbol(symbol, QSize(64, 64)));
        x += 68;
    }

    // Window icon at its own sizes and enlarged eight times, pixel for pixel.
    y = 660;
    const QImage icon32 = windowIcon().pixmap(32).toImage();
    const QImage icon16 = windowIcon().pixmap(16).toImage();
    painter.drawImage(QPoint(10, y), icon32);
    painter.drawImage(QPoint(50, y), icon16);
    // The painter has no smoothing set, so stretching 32 to 256 and 16 to 128 turns each pixel
    // into a hard square of eight by eight.
    painter.drawImage(QRect(80, y, 256, 256), icon32);
    painter.drawImage(QRect(350, y, 128, 128), icon16);
    painter.drawImage(QRect(490, y, 128, 128), smallLogo().toImage());

    // Secondary windows' pieces.
    painter.drawPixmap(640, y, titledFrame(QStringLiteral("Systeminfo"), QSize(329, 97)));
    painter.drawPixmap(640, y + 110, footerBar(QSize(335, 41)));
    painter.drawPixmap(640, y + 160, makerLettering());
    painter.drawPixmap(790, y + 160, productLettering());
    painter.drawPixmap(990, y, trayMenuPicture());
    // Drawing has to be finished before the sheet is copied and saved below.
    painter.end();

    // Optional enlarged detail: X Y W H FACTOR OUTPUT.png
    if (argc == 8) {
        const QRect area(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
        const int factor = atoi(argv[6]);
        sheet.copy(area)
            .scaled(area.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(QString::fromLocal8Bit(argv[7]));
    }
    // The picture format follows from the file name's ending, so an ending Qt cannot write also
    // ends here with exit code 1.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
