#include "controls/menuskin.h"
#include "platform/desktop/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTest>

using zendrilo::MenuSkin;

namespace {

QIcon solidIcon(const QColor& colour) {
    QPixmap picture(16, 16);
    picture.fill(colour);
    return QIcon(picture);
}

// The pixels of one column of x values across a row, as a set of colours.
QSet<QRgb> coloursIn(const QImage& image, const QRect& area) {
    QSet<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found.insert(image.pixel(x, y));
    return found;
}

// The smallest rectangle holding every pixel of area that is not background.
QRect inkBounds(const QImage& image, const QRect& area, const QColor& background) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background.rgb())
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The widest run of blank columns between the first and the last inked one.
int widestGap(const QImage& image, const QRect& area, const QColor& background) {
    int first = -1, last = -1, widest = 0, run = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool inked = false;
        for (int y = area.top(); y <= area.bottom() && !inked; ++y)
            inked = image.pixel(x, y) != background.rgb();
        if (!inked) {
            ++run;
            continue;
        }
        if (first < 0)
            first = x;
        else
            widest = std::max(widest, run);
        last = x;
        run = 0;
    }
    return last > first ? widest : -1;
}

// What the window shows on the screen, painted the way the platform paints
// it; grab() paints anew through another path.
QImage onScreen(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::qWait(20);
    const QImage whole = window->screen()->grabWindow(window->winId()).toImage();
    return whole.copy(QRect(widget->mapTo(window, QPoint()), widget->size()))
        .convertToFormat(QImage::Format_RGB32);
}

// text drawn as the skin should draw it: in its font and the menu-text colour.
QImage reference(const QString& text, QSize size, int alignment, const QColor& face,
                 const QColor& ink) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(face);
    QPainter painter(&image);
    painter.setFont(MenuSkin::menuFont());
    painter.setPen(ink);
    painter.drawText(QRect(QPoint(), size), alignment | Qt::TextSingleLine, text);
    return image;
}

} // namespace

class MenuSkinTest : public QObject {
    Q_OBJECT

    QColor face, highlight, menuText;

private slots:
    void initTestCase() {
        zendrilo::registerWindowFonts();
        const QFontInfo used(MenuSkin::menuFont());
        QCOMPARE(used.family(), QStringLiteral("Tahoma"));
        QVERIFY(used.bold());
        const QPalette colours = QApplication::palette();
        face = colours.color(QPalette::Active, QPalette::Button);
        highlight = colours.color(QPalette::Active, QPalette::Highlight);
        menuText = colours.color(QPalette::Active, QPalette::WindowText);
    }

    void grabbedMenu() {
        const QColor iconColour(0, 200, 0);
        QMenu menu;
        QAction* plain = menu.addAction(solidIcon(iconColour), "&Extrahieren ...");
        plain->setShortcut(QKeySequence("Ctrl+O"));
        QAction* checked = menu.addAction("&Weiß");
        checked->setCheckable(true);
        checked->setChecked(true);
        QAction* disabled = menu.addAction("&Breite ...");
        disabled->setEnabled(false);
        QAction* separator = menu.addSeparator();
        QAction* bold = menu.addAction("Zendrilo &anzeigen");
        menu.setDefaultAction(bold);
        QMenu* submenu = menu.addMenu("&Gitter");
        submenu->addAction("&Ja");

        zendrilo::applyMenuSkin(&menu);
        QCOMPARE(menu.style(), MenuSkin::instance());
        QCOMPARE(submenu->style(), MenuSkin::instance());
        QCOMPARE(menu.font(), MenuSkin::menuFont());
        QCOMPARE(menu.font().family(), QString("Tahoma"));
        QVERIFY(menu.font().bold());

        menu.popup(QPoint(50, 50));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(plain);
        const QImage shot = menu.grab().toImage();

        // Selected item: filled and framed in the highlight colour; its text
        // stays in the menu-text colour; the icon centred in the 24 px column.
        const QRect selected = menu.actionGeometry(plain);
        QCOMPARE(coloursIn(shot, QRect(selected.topLeft(), QSize(selected.width(), 1))),
                 QSet<QRgb>{highlight.rgb()});
        QCOMPARE(coloursIn(shot, QRect(selected.right() - 2, selected.top(), 3, selected.height())),
                 QSet<QRgb>{highlight.rgb()});
        QVERIFY(coloursIn(shot, selected).contains(menuText.rgb()));
        QRect iconArea;
        for (int x = selected.left(); x <= selected.right(); ++x)
            if (shot.pixelColor(x, selected.center().y()) == iconColour)
                iconArea |= QRect(x, selected.center().y(), 1, 1);
        QCOMPARE(iconArea.width(), 16);
        QCOMPARE(iconArea.left() - selected.left(), 4);

        // Check mark on the highlight colour, inside the icon column; the
        // rest of the row in the button-face colour.
        const QRect checkRow = menu.actionGeometry(checked);
        const int middle = checkRow.center().y();
        QCOMPARE(shot.pixelColor(checkRow.left() + 3, middle), highlight);
        QCOMPARE(shot.pixelColor(checkRow.left() + 20, middle), highlight);
        QCOMPARE(shot.pixelColor(checkRow.left() + 21, middle), face);
        QCOMPARE(coloursIn(shot, QRect(checkRow.left() + 24, checkRow.top(), 8, checkRow.height())),
                 QSet<QRgb>{face.rgb()});
        QCOMPARE(shot.pixelColor(checkRow.right() - 2, middle), face);

        // Disabled text in the inactive-caption colour, none in menu text.
        const QSet<QRgb> disabledColours = coloursIn(shot, menu.actionGeometry(disabled));
        QVERIFY(disabledColours.contains(MenuSkin::inactiveCaptionColour().rgb()));
        QVERIFY(!disabledColours.contains(menuText.rgb()));

        // Separator and icon column: button face only, no gradient.
        QCOMPARE(coloursIn(shot, menu.actionGeometry(separator)), QSet<QRgb>{face.rgb()});
        const QRect boldRow = menu.actionGeometry(bold);
        QCOMPARE(coloursIn(shot, QRect(boldRow.left(), boldRow.top(), 24, boldRow.height())),
                 QSet<QRgb>{face.rgb()});
        QVERIFY(coloursIn(shot, boldRow).contains(menuText.rgb()));
        menu.close();
    }

    void menuBar() {
        QMainWindow window;
        QMenu* file = window.menuBar()->addMenu("&Datei");
        file->addAction("&Beenden");
        window.menuBar()->addMenu("&Hilfe");
        QMenu popup(&window);
        popup.addAction("&Info");

        zendrilo::applyMenuSkin(&window);
        QCOMPARE(window.menuBar()->style(), MenuSkin::instance());
        QCOMPARE(file->style(), MenuSkin::instance());
        QCOMPARE(popup.style(), MenuSkin::instance());
        QVERIFY(window.style() != MenuSkin::instance());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenuBar* bar = window.menuBar();
        const QImage shot = bar->grab().toImage();
        const QRect item = bar->actionGeometry(file->menuAction());
        QVERIFY(coloursIn(shot, item).contains(menuText.rgb()));
        QCOMPARE(shot.pixelColor(bar->width() - 3, bar->height() / 2), face);
        QCOMPARE(shot.pixelColor(item.left() + 1, item.top() + 1), face);
    }

    // The caption's pixels as drawn, against the same caption drawn in the
    // skin's font; a caption in any other font has other pixels.
    void captionInSkinFont_data() {
        QTest::addColumn<bool>("inBar");
        QTest::newRow("menu") << false;
        QTest::newRow("menu bar") << true;
    }
    void captionInSkinFont() {
        QFETCH(bool, inBar);
        const QString caption = QStringLiteral("Icon speichern");
        QMainWindow window;
        // The window's own font differs from the skin's, as in the program.
        window.setFont(zendrilo::classicFont(QStringLiteral("MS Sans Serif")));
        QMenu* menu = window.menuBar()->addMenu(caption);
        QAction* action = menu->addAction(caption);
        zendrilo::applyMenuSkin(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QImage shot;
        QRect row;
        if (inBar) {
            shot = onScreen(window.menuBar());
            row = window.menuBar()->actionGeometry(menu->menuAction());
        } else {
            menu->popup(QPoint(40, 40));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            shot = onScreen(menu);
            row = menu->actionGeometry(action).adjusted(MenuSkin::iconColumnWidth, 0, 0, 0);
            menu->close();
        }
        const QRect drawn = inkBounds(shot, row, face);
        QVERIFY(drawn.isValid());
        // Centred in the bar, left-aligned in a menu: the same place within
        // a pixel gives the same pixels.
        const int alignment = inBar ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
        const QImage expected = reference(caption, row.size(), alignment, face, menuText);
        const QRect wanted = inkBounds(expected, expected.rect(), face);
        QCOMPARE(drawn.size(), wanted.size());
        QCOMPARE(shot.copy(drawn), expected.copy(wanted));

        // The comparison can tell the fonts apart.
        QFont plain = QApplication::font();
        plain.setPixelSize(11);
        QVERIFY(QFontMetrics(plain).horizontalAdvance(caption) !=
                QFontMetrics(MenuSkin::menuFont()).horizontalAdvance(caption));
    }

    // Every caption keeps a clear gap before its shortcut, whichever item
    // of the menu is widest and wherever the first shortcut stands.
    void shortcutKeepsItsGap_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::newRow("file menu")
            << QStringList{"Icon extrahieren", "Icon speichern ...", "Beenden"}
            << QStringList{">", "Ctrl+S", ""};
        QTest::newRow("longer caption above")
            << QStringList{"Icon speichern ....", "Icon speichern ..."}
            << QStringList{"", "Ctrl+S"};
        QTest::newRow("shortcut first") << QStringList{"Icon speichern ...", "Icon speichern ...."}
                                        << QStringList{"Ctrl+S", ""};
        QTest::newRow("two shortcuts") << QStringList{"Optionen ...", "Datei-Typ hinzufügen ..."}
                                       << QStringList{"F2", "Ctrl+D"};
    }
    void shortcutKeepsItsGap() {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shortcuts);
        QMenuBar bar;
        QMenu* menu = bar.addMenu(QStringLiteral("Datei"));
        QList<QAction*> withShortcut;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            if (shortcuts[i] == QLatin1String(">")) {
                menu->addMenu(captions[i])->addAction(QStringLiteral("x"));
                continue;
            }
            QAction* action = menu->addAction(captions[i]);
            action->setShortcut(QKeySequence(shortcuts[i]));
            if (!shortcuts[i].isEmpty())
                withShortcut.append(action);
        }
        zendrilo::applyMenuSkin(&bar);
        menu->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage shot = onScreen(menu);
        for (QAction* action : withShortcut) {
            const QRect text =
                menu->actionGeometry(action).adjusted(MenuSkin::iconColumnWidth + 1, 0, 0, 0);
            const int gap = widestGap(shot, text, face);
            QVERIFY2(
                gap >= 20,
                qPrintable(
                    QStringLiteral("%1: %2 px before the shortcut").arg(action->text()).arg(gap)));
        }
        menu->close();
    }
};

QTEST_MAIN(MenuSkinTest)
#include "tst_menuskin.moc"
