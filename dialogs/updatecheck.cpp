/*
 * Moves one state through a cycle of idle, armed and running; a call that finds another state than
 * the one it expects changes nothing.
 */
#include "dialogs/updatecheck.h"

namespace zendrilo {

UpdateCheckLook updateCheckLook(UpdateCheckState state) {
    switch (state) {
    case UpdateCheckState::Armed:
        return {true, false, true, false, true};
    case UpdateCheckState::Running:
        return {false, true, true, true, false};
    // Idle shares the final return, which also covers a value outside the enumeration.
    case UpdateCheckState::Idle:
        break;
    }
    return {false, false, false, false, true};
}

void UpdateCheck::search() {
    if (state_ == UpdateCheckState::Idle)
        state_ = UpdateCheckState::Armed;
}

bool UpdateCheck::firstStage() {
    if (state_ != UpdateCheckState::Armed)
        return false;
    state_ = UpdateCheckState::Running;
    return true;
}

bool UpdateCheck::secondStage() {
    if (state_ != UpdateCheckState::Running)
        return false;
    state_ = UpdateCheckState::Idle;
    return true;
}

} // namespace zendrilo
