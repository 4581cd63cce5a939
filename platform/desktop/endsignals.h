#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zendrilo {

// The signals that ask a program to end: SIGTERM (the session ends, kill),
// SIGINT (Ctrl+C in its terminal) and SIGHUP (its terminal closed). While
// this object lives, each one calls end on the event loop's thread, where
// anything may be done, instead of ending the process on the spot with
// files half written and its offered files left behind. The handler itself
// only writes a byte to a pipe. A signal the program was started ignoring
// (nohup) stays ignored. One at a time; the handling before it comes back
// when it is destroyed.
class EndSignals {
public:
    explicit EndSignals(std::function<void()> end);
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    std::function<void()> end_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace zendrilo
