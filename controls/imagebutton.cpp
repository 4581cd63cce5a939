#include "controls/imagebutton.h"

#include "controls/accessible.h"
#include "controls/controlat.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace zendrilo {

namespace {
bool isEmpty(const QImage& picture) {
    return picture.width() == 0;
}

// Pictures are drawn opaque, so any alpha a caller's picture has is dropped.
QImage opaqueCopy(const QImage& picture) {
    if (picture.isNull())
        return {};
    QImage copy = picture.convertToFormat(QImage::Format_RGB32);
    copy.detach();
    return copy;
}
} // namespace

} // namespace zendrilo

TImageButton::TImageButton(QWidget* parent) : QWidget(parent) {
    zendrilo::installAccessibleInterfaces();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(50, 50);
    brushColour_ = palette().color(QPalette::Active, QPalette::Button);
    setShowHint(true);
}

TImageButton::~TImageButton() = default;

void TImageButton::setBitmapOver(const QImage& picture) {
    overImage_ = zendrilo::opaqueCopy(picture);
    paintNow();
}

void TImageButton::setBitmapDown(const QImage& picture) {
    downImage_ = zendrilo::opaqueCopy(picture);
    paintNow();
}

void TImageButton::setBitmapUp(const QImage& picture) {
    upImage_ = zendrilo::opaqueCopy(picture);
    paintNow();
}

void TImageButton::setBitmapDisabled(const QImage& picture) {
    disabledImage_ = zendrilo::opaqueCopy(picture);
    if (!enabledFlag() && !zendrilo::isEmpty(disabledImage_))
        resize(disabledImage_.size());
    paintNow();
}

void TImageButton::setBitmap(const QImage& picture) {
    normalImage_ = zendrilo::opaqueCopy(picture);
    currentImage_ = normalImage_;
    // An empty picture has no size to take.
    if (!zendrilo::isEmpty(normalImage_))
        resize(normalImage_.size());
    paintNow();
}

void TImageButton::setShowHint(bool show) {
    showHint_ = show;
    parentShowHint_ = false;
}

bool TImageButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const bool show = parentShowHint_
                              ? parentWidget() && parentWidget()->property("ShowHint").toBool()
                              : showHint_;
        if (!show) {
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

void TImageButton::paintNow() {
    // State changes draw at once, as the platform's own painting would be
    // too late for a modal dialog opened from OnClick.
    if (isVisible())
        repaint();
}

void TImageButton::paintEvent(QPaintEvent*) {
    if (zendrilo::isEmpty(currentImage_))
        currentImage_ = normalImage_;
    QPainter painter(this);
    painter.fillRect(rect(), brushColour_);
    const QImage* picture = &currentImage_;
    if (drawingOnce_)
        picture = drawingOnce_;
    else if (!enabledFlag() && !zendrilo::isEmpty(disabledImage_))
        picture = &disabledImage_;
    if (!zendrilo::isEmpty(*picture))
        painter.drawImage(0, 0, *picture);
}

void TImageButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Take the size of the picture now shown.
        if (!enabledFlag() && !zendrilo::isEmpty(disabledImage_))
            resize(disabledImage_.size());
        else if (enabledFlag() && !zendrilo::isEmpty(currentImage_))
            resize(currentImage_.size());
    }
    QWidget::changeEvent(event);
}

void TImageButton::showCurrent(const QImage& picture) {
    if (zendrilo::isEmpty(picture))
        return;
    currentImage_ = picture;
    resize(picture.size());
    paintNow();
}

void TImageButton::drawOnce(const QImage& picture) {
    if (zendrilo::isEmpty(picture))
        return;
    resize(picture.size());
    drawingOnce_ = &picture;
    paintNow();
    drawingOnce_ = nullptr;
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
    press(event, true);
}

// The second press of a double-click is a press like any other, except that
// its release is no click.
void TImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    press(event, false);
}

void TImageButton::press(QMouseEvent* event, bool canClick) {
    event->accept();
    if (event->button() != Qt::LeftButton || !enabledFlag())
        return;
    held_ = true;
    clickArmed_ = canClick;
    pointerInside_ = true;
    const QPoint at = event->position().toPoint();
    QPointer<TImageButton> alive(this);
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    if (alive)
        showCurrent(downImage_);
}

void TImageButton::click() {
    const auto middle = [this] { return QRectF(rect()).center(); };
    QMouseEvent down(QEvent::MouseButtonPress, middle(), mapToGlobal(middle()), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QPointer<TImageButton> alive(this);
    press(&down, true);
    if (!alive)
        return;
    // The press may have resized the button to its down picture.
    QMouseEvent up(QEvent::MouseButtonRelease, middle(), mapToGlobal(middle()), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&up);
}

void TImageButton::mouseMoveEvent(QMouseEvent* event) {
    // While the left button is held the mouse is ours, and no enter or leave
    // arrives: the pointer crossing our bounds acts as one.
    if (!held_ || !(event->buttons() & Qt::LeftButton))
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !pointerInside_)
        pointerCrossed(true);
    else if (!inside && pointerInside_)
        pointerCrossed(false);
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const bool click = held_ && clickArmed_ && rect().contains(at);
    held_ = false;
    clickArmed_ = false;
    QPointer<TImageButton> alive(this);
    if (click) {
        // The click comes first: a dialog it opens runs while the current
        // picture is on screen, and OnMouseUp waits for it.
        paintNow();
        if (enabledFlag() && OnClick) {
            // A modal dialog opened here makes the platform report the
            // pointer as gone; the picture stays until the release decides.
            clicking_ = true;
            OnClick(this);
            if (!alive)
                return;
            clicking_ = false;
        }
    }
    if (!enabledFlag())
        return;
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
    if (!alive)
        return;
    // Where the pointer is now, after whatever the handlers did, decides.
    const bool pointerOnUs = zendrilo::controlAt(QCursor::pos()) == this;
    pointerInside_ = pointerOnUs;
    const QImage& shown = !pointerOnUs                   ? normalImage_
                          : !zendrilo::isEmpty(upImage_) ? upImage_
                                                         : overImage_;
    drawOnce(shown);
}

void TImageButton::enterEvent(QEnterEvent* event) {
    if (!pointerInside_ && !clicking_)
        pointerCrossed(true);
    QWidget::enterEvent(event);
}

void TImageButton::leaveEvent(QEvent* event) {
    if (pointerInside_ && !clicking_)
        pointerCrossed(false);
    QWidget::leaveEvent(event);
}

void TImageButton::pointerCrossed(bool entered) {
    pointerInside_ = entered;
    if (!enabledFlag())
        return;
    showCurrent(entered ? overImage_ : normalImage_);
    if (const TNotifyEvent& handler = entered ? OnMouseEnter : OnMouseLeave)
        handler(this);
}
