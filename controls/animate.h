#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QTimer;

namespace zendrilo {

// An animation control: shows one frame of a picture sequence and, while
// active, plays the frames from StartFrame to StopFrame and over again. It
// sizes itself to the frames. Stopping goes back to StartFrame.
//
// The frames are drawn as they are also while the control sits on a
// disabled page: disabling a window around it does not grey a film.
class TAnimate : public QWidget {
    Q_OBJECT
public:
    explicit TAnimate(QWidget* parent = nullptr);

    void setFrames(const QList<QPixmap>& frames, int frameIntervalMs);
    int frameCount() const { return static_cast<int>(frames_.size()); }

    // Both are clamped to the frames there are; StopFrame -1 means the last.
    void setStartFrame(int frame);
    void setStopFrame(int frame);

    bool active() const { return playing_; }
    void setActive(bool play);

    int currentFrame() const { return current_; }
    // One step of playing: the next frame, after StopFrame StartFrame again.
    void nextFrame();
    QTimer* frameTimer() const { return timer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int firstFrame() const;
    int lastFrame() const;

    QList<QPixmap> frames_;
    int startFrame_ = 0;
    int stopFrame_ = -1;
    int current_ = 0;
    bool playing_ = false;
    QTimer* timer_;
};

} // namespace zendrilo
