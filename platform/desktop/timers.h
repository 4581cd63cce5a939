#pragma once

#include <algorithm>

namespace zendrilo {

// Timers tick no faster than every 10 ms, as on the system the program was
// designed for; a window that asks for 1 ms gets 10.
inline constexpr int minimumTimerInterval = 10;

constexpr int timerInterval(int requestedMs) {
    return std::max(requestedMs, minimumTimerInterval);
}

} // namespace zendrilo
