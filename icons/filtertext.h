#pragma once

#include <QString>

namespace zendrilo {

// The filter text with one entry added at its end. Both parts are taken as
// typed: nothing is trimmed or checked, and a "|" typed inside a part
// separates items like any other.
QString withFilterEntry(const QString& filter, const QString& description, const QString& pattern);

} // namespace zendrilo
