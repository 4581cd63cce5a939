#pragma once

#include <QColor>
#include <QFont>
#include <QProxyStyle>

namespace zendrilo {

// The flat menu look: "Tahoma" 8 pt bold in the menu-text colour; menu,
// icon column and menu bar in the button-face colour; the selected item
// filled and framed in the highlight colour with its text unchanged; disabled
// items in the inactive-caption colour; check marks on the highlight colour;
// an icon column 24 pixels wide; no gradient.
class MenuSkin : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int iconColumnWidth = 24;
    // Qt has no inactive-caption role; this is the platform's standard one.
    static QColor inactiveCaptionColour() { return QColor(128, 128, 128); }
    static QFont menuFont();

    // The one instance every skinned menu shares. It belongs to the
    // application and lives until the application ends.
    static MenuSkin* instance();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    MenuSkin();
};

// Skins a menu bar or menu and every menu below it as they are now; menus
// made later need a call of their own.
void applyMenuSkin(QWidget* menuOrMenuBar);

} // namespace zendrilo
