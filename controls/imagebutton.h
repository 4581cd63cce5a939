#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class TImageButton;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                       Qt::KeyboardModifiers shift, int x, int y)>;

// The push button of every window: shows one picture per state and sizes
// itself to the picture it shows. Mouse only: it never takes the focus and
// has no keyboard handling.
//
// Pictures are copied when set and drawn opaque at their own size. A picture
// is empty while its width is 0; a change towards an empty picture is
// skipped. The events are raised only when assigned, with the button as
// sender, each at most once per press, click or release, in the order
// OnMouseDown, OnClick, OnMouseUp.
//
// Left open by the design and settled here:
// - With BitmapUp empty, the release falls back to BitmapOver: it draws the
//   over picture when the pointer is still on the button, else the normal one.
// - Pointer entered and pointer left raise OnMouseEnter and OnMouseLeave
//   (after the picture change) while the button is enabled.
class TImageButton : public QWidget {
    Q_OBJECT
public:
    enum class THelpType { htKeyword, htContext };

    // 50 x 50, filled in the button-face colour, hints on.
    explicit TImageButton(QWidget* parent = nullptr);
    ~TImageButton() override;

    // Properties in the order a window layout restores them. Setting Bitmap
    // last leaves the current picture and the size at the normal picture's.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    THelpType helpType() const { return helpType_; }
    void setHelpType(THelpType type) { helpType_ = type; }
    QString helpKeyword() const { return helpKeyword_; }
    void setHelpKeyword(const QString& keyword) { helpKeyword_ = keyword; }
    int helpContext() const { return helpContext_; }
    void setHelpContext(int context) { helpContext_ = context; }

    const QImage& bitmapOver() const { return overImage_; }
    void setBitmapOver(const QImage& picture);
    const QImage& bitmapDown() const { return downImage_; }
    void setBitmapDown(const QImage& picture);
    const QImage& bitmapUp() const { return upImage_; }
    void setBitmapUp(const QImage& picture);
    const QImage& bitmapDisabled() const { return disabledImage_; }
    void setBitmapDisabled(const QImage& picture);
    const QImage& bitmap() const { return normalImage_; }
    void setBitmap(const QImage& picture);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // The tooltip (QWidget::toolTip) shows only while this is on. Turning it
    // on or off also turns ParentShowHint off.
    bool showHint() const { return showHint_; }
    void setShowHint(bool show);
    // With ParentShowHint on, the parent's "ShowHint" property decides.
    bool parentShowHint() const { return parentShowHint_; }
    void setParentShowHint(bool fromParent) { parentShowHint_ = fromParent; }

    // A left click in the middle of the button, for a click that comes from
    // no mouse (an assistive tool's press): the same press and release, the
    // same events and pictures. The pointer's real place still decides the
    // picture after the release.
    void click();

    // The picture painting draws (the down picture after a press, and so on).
    const QImage& currentImage() const { return currentImage_; }
    QColor brushColour() const { return brushColour_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The button's own Enabled. A window disabled around it (a secondary
    // window opened by its click) leaves it enabled, so its release still runs.
    bool enabledFlag() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void press(QMouseEvent* event, bool canClick);
    // Pointer entered (true) or left (false) the button.
    void pointerCrossed(bool entered);
    // Makes picture current, sizes the button to it and paints at once.
    void showCurrent(const QImage& picture);
    // Draws picture once at once, without making it current.
    void drawOnce(const QImage& picture);
    void paintNow();

    int tag_ = 0;
    THelpType helpType_ = THelpType::htContext;
    QString helpKeyword_;
    int helpContext_ = 0;

    QImage overImage_;
    QImage downImage_;
    QImage upImage_;
    QImage normalImage_;
    QImage disabledImage_;
    QImage currentImage_;
    // Set only while the release picture is being drawn.
    const QImage* drawingOnce_ = nullptr;

    QColor brushColour_;
    bool showHint_ = false;
    bool parentShowHint_ = true;

    // Left button held since a press on this button; the mouse is ours.
    bool held_ = false;
    // A release inside now gives a click (not after a double-click's press).
    bool clickArmed_ = false;
    // Inside OnClick: enter and leave wait for the release.
    bool clicking_ = false;
    // Whether the pointer was last seen on the button.
    bool pointerInside_ = false;
};
