#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The font files shipped beside the program (the brand family and the icon font), put there by the
// set-up step. Looked up, in order, in $KESTROVANE_FONT_DIR and <program dir>/fonts.
QStringList fontDirectories();

// Registers every .ttf/.otf file found (recursively) under the given folders with the application's
// font database and returns the families added. Call once after the QGuiApplication exists and
// before the first view is built. Missing folders are skipped; the views then fall back to the
// default family and to text glyphs for icons.
QStringList loadBrandFonts(const QStringList &dirs = fontDirectories());

// Whether the application's font database has `family`. Asking the database resolves the name through
// fontconfig on every call, and views ask for every text and icon they build: the answer is kept until
// the database changes (a font added or removed). GUI thread only.
bool fontFamilyAvailable(const QString &family);

} // namespace kv
