/*
 * Draws the frames of a magnifier that circles over a small computer. searchAnimationFrame()
 * paints the computer twice, once plain and once enlarged inside a round clip, so a change to
 * drawComputer() shows in the lens as well. The index alone fixes the lens position, so frames can
 * be drawn in any order.
 */
#include "resources/searchanimation.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace zendrilo {

namespace {

constexpr QSize frameSize(72, 48);

// The computer the magnifier passes over: a monitor with a blue screen on a
// small stand.
void drawComputer(QPainter& painter) {
    // Edges on half pixels let a pen one pixel wide fill whole pixels, which keeps them sharp
    // under antialiasing.
    const QRectF casing(18.5, 5.5, 36, 28);
    painter.setPen(QColor(96, 96, 88));
    QLinearGradient shell(0, casing.top(), 0, casing.bottom());
    shell.setColorAt(0, QColor(236, 233, 222));
    shell.setColorAt(1, QColor(196, 192, 178));
    painter.setBrush(shell);
    painter.drawRoundedRect(casing, 2, 2);

    const QRectF screen(22.5, 9.5, 28, 19);
    QLinearGradient glass(0, screen.top(), 0, screen.bottom());
    glass.setColorAt(0, QColor(40, 110, 220));
    glass.setColorAt(1, QColor(10, 50, 150));
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(glass);
    painter.drawRect(screen);
    // A few lines of text on the screen, so the lens has something to enlarge.
    painter.setPen(QPen(QColor(190, 230, 255), 1.2));
    const qreal lineLengths[] = {18, 12, 20, 9};
    for (int line = 0; line < 4; ++line) {
        // The lines lie at 13.5, 17.1, 20.7 and 24.3, above the screen's lower edge at 28.5.
        const qreal y = screen.top() + 4 + line * 3.6;
        painter.drawLine(QPointF(screen.left() + 3, y),
                         QPointF(screen.left() + 3 + lineLengths[line], y));
    }

    painter.setPen(QColor(96, 96, 88));
    painter.setBrush(QColor(190, 186, 172));
    QPainterPath stand;
    stand.moveTo(32.5, 33.5);
    stand.lineTo(40.5, 33.5);
    stand.lineTo(43.5, 38.5);
    stand.lineTo(29.5, 38.5);
    stand.closeSubpath();
    painter.drawPath(stand);
    painter.drawRoundedRect(QRectF(22.5, 38.5, 28, 4), 1.5, 1.5);
}

} // namespace

QSize searchAnimationSize() {
    return frameSize;
}

QPixmap searchAnimationFrame(int index) {
    QPixmap pixmap(frameSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawComputer(painter);

    // The lens circles clockwise over the screen, one turn per loop.
    const qreal angle = 2 * M_PI * (index % searchAnimationFrameCount) / searchAnimationFrameCount;
    // y grows downwards, so the minus sign starts frame 0 at the top, at (36, 12). The handle's
    // tip lies 13.8 right of and below the centre, at most at 62.8 and 39.8, which stays inside
    // the 72 x 48 frame.
    const QPointF centre(36 + 13 * std::sin(angle), 19 - 7 * std::cos(angle));
    const qreal radius = 9;

    // Handle first, so the rim covers its end.
    const QPointF handleStart = centre + QPointF(radius * 0.7, radius * 0.7);
    painter.setPen(QPen(QColor(110, 64, 28), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(handleStart, handleStart + QPointF(7.5, 7.5));

    // What lies under the lens, enlarged and tinted.
    QPainterPath lens;
    lens.addEllipse(centre, radius, radius);
    painter.save();
    // Set before the scaling, which would otherwise enlarge the clip along with the picture.
    painter.setClipPath(lens);
    painter.fillPath(lens, Qt::white);
    // Moving to the centre and back keeps that point fixed: what lies 2 to its right appears 3.4
    // to its right.
    painter.translate(centre);
    painter.scale(1.7, 1.7);
    painter.translate(-centre);
    drawComputer(painter);
    // Ends the clip too, which would cut off the outer half of the rim.
    painter.restore();
    painter.fillPath(lens, QColor(200, 235, 255, 70));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock, so this gleam sits
    // at the upper left.
    painter.drawArc(
        QRectF(centre.x() - radius + 3, centre.y() - radius + 3, 2 * radius - 6, 2 * radius - 6),
        100 * 16, 70 * 16);
    painter.setPen(QPen(QColor(56, 56, 64), 2));
    painter.drawEllipse(centre, radius, radius);
    return pixmap;
}

QList<QPixmap> searchAnimation() {
    QList<QPixmap> frames;
    for (int index = 0; index < searchAnimationFrameCount; ++index)
        frames.append(searchAnimationFrame(index));
    return frames;
}

} // namespace zendrilo
