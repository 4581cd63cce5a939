/*
 * Turns stored or typed text into a colour scheme or a line width, with an empty optional where
 * the text stands for none.
 */
#include "settings/gridlook.h"

namespace zendrilo {

std::optional<std::size_t> schemeToRestore(const QString& stored) {
    if (stored.isEmpty())
        return whiteScheme;
    for (std::size_t i = 0; i < gridSchemes.size(); ++i)
        if (stored == QLatin1String(gridSchemes[i].word))
            return i;
    return std::nullopt;
}

std::optional<int> lineWidthOf(const QString& text) {
    if (text.size() != 1)
        return std::nullopt;
    const char16_t digit = text.front().unicode();
    if (digit < u'1' || digit > u'5')
        return std::nullopt;
    return int(digit - u'0');
}

// Not the opposite of lineWidthOf(): "12", "x" and an empty text have no width, yet are not
// refused here.
bool isRefusedDigit(const QString& text) {
    if (text.size() != 1)
        return false;
    const char16_t digit = text.front().unicode();
    return digit == u'0' || (digit >= u'6' && digit <= u'9');
}

QString lineWidthMessage() {
    return QStringLiteral("Der Wert muss zwischen 1 und 5 liegen");
}

} // namespace zendrilo
