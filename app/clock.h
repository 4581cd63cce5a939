#pragma once

#include "platform/desktop/timeformat.h"

#include <QLocale>
#include <QString>
#include <QTime>

namespace zendrilo {

// The clock's text: the time in the long time format followed by " Uhr".
QString clockText(const QLocale& locale, QTime time);

} // namespace zendrilo
