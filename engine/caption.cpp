/*
 * Builds the grid's captions by cutting a path to its last part, then to a limited length.
 */
#include "engine/caption.h"

namespace zendrilo {

QString iconBaseName(const QString& path) {
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString iconShortName(const QString& path) {
    constexpr int maxCharacters = 13;
    const QString base = iconBaseName(path);
    qsizetype end = 0;
    for (int n = 0; n < maxCharacters && end < base.size(); ++n) {
        // A lone surrogate counts as one character; 13 pairs take end to 26.
        const bool pair = base.at(end).isHighSurrogate() && end + 1 < base.size() &&
                          base.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return base.left(end);
}

QString iconCaption(const QString& path, quint16 index) {
    return iconShortName(path) + QStringLiteral(" Icon ") + QString::number(index);
}

} // namespace zendrilo
