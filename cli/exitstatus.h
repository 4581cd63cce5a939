#pragma once

namespace zendrilo {

// The exit statuses of every command, zendrilo-cli's and the thumbnailer's.
enum Exit { Done = 0, NoIcons = 1, Usage = 2, CannotWrite = 3, LimitReached = 4, CutShort = 5 };

} // namespace zendrilo
