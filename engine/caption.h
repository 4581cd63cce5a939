#pragma once

#include <QString>

namespace zendrilo {

// The part of a path after its last "/", extension included: "\" and ":"
// are ordinary characters of a name here.
QString iconBaseName(const QString& path);

// The first 13 characters of the base name, or all of it when shorter.
// Characters are counted as code points, so a surrogate pair is never split.
QString iconShortName(const QString& path);

// What a grid cell shows under an icon: short name, " Icon ", index.
QString iconCaption(const QString& path, quint16 index);

} // namespace zendrilo
