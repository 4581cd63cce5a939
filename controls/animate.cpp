/*
 * Plays a list of pictures by timer: each timeout moves current_ on within the range from
 * firstFrame() to lastFrame(), and paintEvent draws that picture. The range is fitted to the list
 * whenever it is read, so start and stop may be set before the frames.
 */
#include "controls/animate.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace zendrilo {

TAnimate::TAnimate(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("frameTimer"));
    connect(timer_, &QTimer::timeout, this, &TAnimate::nextFrame);
}

void TAnimate::setFrames(const QList<QPixmap>& frames, int frameIntervalMs) {
    frames_ = frames;
    timer_->setInterval(frameIntervalMs);
    resize(frames_.isEmpty() ? QSize() : frames_.first().size());
    current_ = firstFrame();
    update();
}

int TAnimate::firstFrame() const {
    return std::clamp(startFrame_, 0, std::max(0, frameCount() - 1));
}

int TAnimate::lastFrame() const {
    const int last = std::max(0, frameCount() - 1);
    // With 10 frames, a stop of -1 or 20 gives 9. A start of 5 with a stop of 3 gives 5, a film of
    // one frame.
    const int stop = stopFrame_ < 0 ? last : std::min(stopFrame_, last);
    return std::max(stop, firstFrame());
}

void TAnimate::setStartFrame(int frame) {
    startFrame_ = std::max(0, frame);
    if (!playing_) {
        current_ = firstFrame();
        update();
    }
}

void TAnimate::setStopFrame(int frame) {
    stopFrame_ = frame;
}

void TAnimate::setActive(bool play) {
    if (play == playing_)
        return;
    playing_ = play;
    current_ = firstFrame();
    if (play)
        timer_->start();
    else
        timer_->stop();
    update();
}

void TAnimate::nextFrame() {
    current_ = current_ >= lastFrame() ? firstFrame() : current_ + 1;
    update();
}

void TAnimate::paintEvent(QPaintEvent*) {
    if (frames_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, frames_.at(current_));
}

} // namespace zendrilo
