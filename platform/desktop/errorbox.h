#pragma once

#include <QString>
#include <functional>

namespace zendrilo {

// The text the standard error box shows: a full stop is appended when the
// message's last character sorts after "." ("...x" and "...7" get one,
// "...." and "...!" do not).
QString errorBoxText(const QString& message);

// Shows the standard error box: application title as caption, error icon,
// one OK button, modal over every window of the program.
void showErrorBox(const QString& message);

// The program's own notices: a plain message box with the application title
// as caption, one OK button and no icon, modal over every window.
void showNoticeBox(const QString& text);

// Tests replace both boxes so that nothing blocks; an empty function restores it.
using ErrorBoxDouble = std::function<void(const QString& text)>;
void setErrorBoxDouble(ErrorBoxDouble handler);

// Runs one event handler. A failure ends the handler, is shown in the error
// box, and the program goes on. No exception leaves this function.
void guarded(const std::function<void()>& handler);

} // namespace zendrilo
