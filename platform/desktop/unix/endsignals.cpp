/*
 * Turns SIGTERM, SIGINT and SIGHUP into a plain call of end_ from the event loop. The handler
 * writes a byte to a pipe; the notifier on the reading end wakes, empties it and calls end_. The
 * writing end and the earlier handlers are kept per process, so two EndSignals must not live at
 * once.
 */
#include "platform/desktop/endsignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace zendrilo {

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end, for the handler.
std::atomic<int> wakeFd{-1};
struct sigaction before[std::size(endingSignals)];
static_assert(std::atomic<int>::is_always_lock_free);

// Only what is safe in a signal handler: a write that can't block.
void onSignal(int) {
    const int saved = errno;
    const int fd = wakeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

EndSignals::EndSignals(std::function<void()> end) : end_(std::move(end)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Set before the handlers are installed, so the first signal already finds the pipe.
    wakeFd.store(pipe_[1]);
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[64];
        // Signals close together leave several bytes but cause one call; on the empty pipe read
        // gives -1 and ends the loop.
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        end_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts goes on, for Qt's and ours.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(endingSignals); ++i) {
        ::sigaction(endingSignals[i], nullptr, &before[i]);
        // A signal ignored at the start, as SIGHUP is under nohup, stays ignored.
        if (before[i].sa_handler != SIG_IGN)
            ::sigaction(endingSignals[i], &action, nullptr);
    }
}

EndSignals::~EndSignals() {
    // Handlers go first, so that no later signal writes to a closed descriptor.
    if (notifier_)
        for (size_t i = 0; i < std::size(endingSignals); ++i)
            ::sigaction(endingSignals[i], &before[i], nullptr);
    wakeFd.store(-1);
    notifier_.reset();
    for (const int fd : pipe_)
        if (fd >= 0)
            ::close(fd);
}

} // namespace zendrilo
