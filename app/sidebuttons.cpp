/*
 * Keeps the side buttons' captions, symbols and sizes in one constant table, built on the first
 * call and shared for the rest of the run, and answers from it by name or as a plain list in table
 * order.
 */
#include "app/sidebuttons.h"

#include <cstring>

namespace zendrilo {

const QList<SideButtonFace>& sideButtonFaces() {
    static const QSize normal(89, 25);
    // The names skip ImageButton11, so a row's index is not always its number less one: index 9 is
    // ImageButton10, but index 10 is ImageButton12.
    static const QList<SideButtonFace> faces = {
        {"ImageButton1", {QStringLiteral("Extrahieren"), Symbol::CurvedArrow, normal}},
        {"ImageButton2", {QStringLiteral("Farbeinstellungen"), Symbol::Feather, QSize(120, 25)}},
        {"ImageButton3", {QStringLiteral("Trennlinien"), Symbol::GridLines, normal}},
        {"ImageButton4", {QStringLiteral("Speichern"), Symbol::Floppy, normal}},
        {"ImageButton5", {QStringLiteral("Neuer Dat.-Typ"), Symbol::FileCard, QSize(109, 25)}},
        {"ImageButton6", {QStringLiteral("Info"), Symbol::Logo, normal}},
        {"ImageButton7", {QStringLiteral("Hilfe"), Symbol::QuestionMark, normal}},
        {"ImageButton8", {QStringLiteral("Support"), Symbol::ShieldGlobe, normal}},
        {"ImageButton9", {QStringLiteral("Webseite"), Symbol::BrowserGlobe, normal}},
        {"ImageButton10", {QStringLiteral("E-mail"), Symbol::Envelope, normal}},
        {"ImageButton12", {QStringLiteral("Beenden"), Symbol::PowerOff, normal}},
    };
    return faces;
}

const ButtonFace& sideButtonFace(const char* name) {
    for (const SideButtonFace& entry : sideButtonFaces())
        if (std::strcmp(entry.name, name) == 0)
            return entry.face;
    // qFatal does not return, so this path needs no return value.
    qFatal("No face for side button %s", name);
}

QList<ButtonFace> sideButtonFaceList() {
    QList<ButtonFace> faces;
    for (const SideButtonFace& entry : sideButtonFaces())
        faces.append(entry.face);
    return faces;
}

} // namespace zendrilo
