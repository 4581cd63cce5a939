#include "icons/extractionqueue.h"

#include "platform/desktop/errorbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace zendrilo {

namespace {

// Work per slice: short enough that input, repaints and the end of the
// program are never kept waiting noticeably, long enough that going back
// to the loop costs next to nothing.
constexpr qint64 sliceNanoseconds = 8'000'000;

const QEvent::Type fileOpened = QEvent::Type(QEvent::registerEventType());

} // namespace

// Shared by the queue and the thread that opens a file; whichever goes last
// frees it. The queue cuts the tie when it goes, so a late run is dropped.
struct ExtractionQueue::Opening {
    std::mutex mutex;
    ExtractionQueue* queue = nullptr;
    std::optional<ExtractionRun> run;
};

ExtractionQueue::ExtractionQueue(Take take, QObject* parent)
    : QObject(parent), take_(std::move(take)) {}

ExtractionQueue::~ExtractionQueue() {
    if (view_)
        view_->setUpdatesEnabled(true);
    if (opening_) {
        const std::lock_guard lock(opening_->mutex);
        opening_->queue = nullptr;
    }
}

void ExtractionQueue::add(const QString& name, const QByteArray& nativePath) {
    const bool wasRunning = running();
    waiting_.push_back({name, nativePath});
    if (!wasRunning) {
        runOn();
        if (OnRunningChanged)
            OnRunningChanged(true);
    }
}

void ExtractionQueue::runOn() {
    if (!current_ && ready_) {
        current_ = std::move(ready_);
        ready_.reset();
    }
    if (!opening_ && !ready_ && !waiting_.empty())
        openNext();
    if (current_)
        timer_.start(0, this);
    else if (!opening_ && OnRunningChanged)
        OnRunningChanged(false);
}

void ExtractionQueue::openNext() {
    opened_ = std::move(waiting_.front());
    waiting_.pop_front();
    opening_ = std::make_shared<Opening>();
    opening_->queue = this;
    // The whole path goes to the shell, never cut to fit anything.
    auto open = [opening = opening_, path = opened_->nativePath] {
        std::optional<ExtractionRun> run;
        try {
            run = ExtractionRun::fromNativePath(path.toStdString());
        } catch (const std::exception&) {
            // Out of memory: the file counts as one without icons.
        }
        const std::lock_guard lock(opening->mutex);
        if (!opening->queue)
            return;
        opening->run = std::move(run);
        QCoreApplication::postEvent(opening->queue, new QEvent(fileOpened));
    };
    try {
        std::thread(open).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the window waits for this one file rather
        // than leaving the run stopped with its busy cursor on.
        open();
    }
}

bool ExtractionQueue::event(QEvent* event) {
    if (event->type() != fileOpened)
        return QObject::event(event);
    {
        const std::lock_guard lock(opening_->mutex);
        if (opening_->run)
            ready_.emplace(Current{std::move(*opened_), std::move(*opening_->run), 0});
    }
    opening_.reset();
    opened_.reset();
    runOn();
    return true;
}

void ExtractionQueue::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (view_)
        view_->setUpdatesEnabled(false);
    guarded([this] { slice(); });
    // Turning updates on again repaints the whole view once.
    if (view_ &&
        (!current_ || !sinceRepaint_.isValid() || sinceRepaint_.hasExpired(repaintMilliseconds))) {
        view_->setUpdatesEnabled(true);
        sinceRepaint_.start();
    }
    if (!current_) {
        timer_.stop();
        runOn();
    }
}

void ExtractionQueue::slice() {
    QElapsedTimer clock;
    clock.start();
    do {
        // A file that is done makes way for the next one already opened,
        // within the same slice: a file of a few hundred icons takes less
        // than a slice and needs no trip through the loop of its own.
        if (!current_) {
            if (!ready_)
                return;
            current_ = std::move(ready_);
            ready_.reset();
            if (!opening_ && !waiting_.empty())
                openNext();
        }
        Current& current = *current_;
        const int index = current.next;
        std::optional<Icon> icon = nextIcon(current.run, current.next);
        if (!icon) {
            current_.reset();
            continue;
        }
        take_(current.file.name, current.file.nativePath, current.run, quint16(index),
              std::move(*icon));
    } while (clock.nsecsElapsed() < sliceNanoseconds);
}

} // namespace zendrilo
