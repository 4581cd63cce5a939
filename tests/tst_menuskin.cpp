#include "controls/menuskin.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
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

} // namespace

class MenuSkinTest : public QObject {
    Q_OBJECT

    QColor face, highlight, menuText;

private slots:
    void initTestCase() {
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
};

QTEST_MAIN(MenuSkinTest)
#include "tst_menuskin.moc"
