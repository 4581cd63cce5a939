#include "platform/desktop/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zendrilo {

void registerWindowFonts() {
    // Debian's fonts-wine keeps these outside fontconfig's folders.
    static const char* const files[] = {
        "/usr/share/wine/fonts/ms_sans_serif.ttf",
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    for (const char* file : files) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

QFont classicFont(const QString& family) {
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

namespace {

// What the program's texts are made of; the look-alike is measured on these.
const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz "
                                      "ÄÖÜäöüß 0123456789 .,:;-()\"'/");

// Whether the face drawn for font has outlines. Wine's strike fonts carry an
// outline table with nothing in it, and the font database knows them as
// strikes. (Its glyphs are not asked: loading them as outlines would spoil
// the strike's cached advances.)
bool hasOutlines(const QFont& font) {
    const QFontInfo face(font);
    return QFontDatabase::isSmoothlyScalable(face.family(), face.styleName());
}

// The sample's width in pixels as a screen of this scale draws it: the
// glyphs at the device size, their advances brought back to pixels.
qreal sampleWidth(const QFont& font, qreal scale) {
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return 0;
    raw.setPixelSize(raw.pixelSize() * scale);
    qreal width = 0;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(sample)))
        width += advance.x();
    return width / scale;
}

// The scalable sans closest to font's widths at this scale, stretched to
// them. Tahoma is the strike font's own successor; the others are the sans
// faces a Debian desktop is likely to have.
QFont lookAlike(const QFont& font, qreal scale) {
    const qreal target = QFontMetricsF(font).horizontalAdvance(sample);
    QStringList families = {QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                            QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    families.append(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont best;
    qreal bestWidth = 0;
    for (const QString& family : families) {
        QFont candidate = font;
        candidate.setFamilies({family});
        candidate.setStyleStrategy(QFont::PreferOutline);
        if (QFontInfo(candidate).family() != family || !hasOutlines(candidate))
            continue;
        const qreal width = sampleWidth(candidate, scale);
        if (width <= 0)
            continue;
        if (bestWidth <= 0 ||
            std::abs(std::log(width / target)) < std::abs(std::log(bestWidth / target))) {
            best = candidate;
            bestWidth = width;
        }
    }
    if (bestWidth <= 0 || target <= 0)
        return font;
    best.setStretch(std::clamp(int(std::lround(100 * target / bestWidth)), 50, 200));
    return best;
}

} // namespace

QFont fontForScale(const QFont& font, qreal scale) {
    // At 100 % the strike is exactly what the window was made with.
    if (scale <= 1)
        return font;
    // Choosing measures fonts, so each font and scale is chosen once.
    static std::map<std::pair<QString, qreal>, QFont> chosen;
    const auto key = std::make_pair(font.key(), scale);
    if (const auto it = chosen.find(key); it != chosen.end())
        return it->second;
    QFont drawn = font;
    if (hasOutlines(font))
        drawn.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferOutline));
    else
        drawn = lookAlike(font, scale);
    chosen.emplace(key, drawn);
    return drawn;
}

} // namespace zendrilo
