#pragma once

namespace zendrilo {

// The options window's update check. It makes no network access: after a
// short animation it opens the maker's new-version page, where the user sees
// whether there is one.
enum class UpdateCheckState {
    Idle,    // nothing under way
    Armed,   // "Suchen" clicked; the first stage starts at the next tick
    Running, // the animation plays until the second stage
};

// What the window shows in a state.
struct UpdateCheckLook {
    bool firstStageTimer;  // Timer1 enabled
    bool secondStageTimer; // Timer2 enabled
    bool animationVisible;
    bool animationPlaying;
    bool controlsEnabled; // "Hilfe", "Suchen", "OK" and the pages
};
UpdateCheckLook updateCheckLook(UpdateCheckState state);

class UpdateCheck {
public:
    UpdateCheckState state() const { return state_; }

    // "Suchen". Clicking it again before the first stage changes nothing; it
    // cannot be clicked while the check runs.
    void search();
    // The first stage: armed to running. False, and nothing changes, when
    // the check is not armed.
    bool firstStage();
    // The second stage: running to idle. True when the check ends now and
    // the new-version page is to be opened.
    bool secondStage();

private:
    UpdateCheckState state_ = UpdateCheckState::Idle;
};

} // namespace zendrilo
