#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The font files shipped beside the program (the brand family and the icon font), put there by the
// set-up step. Looked up, in order, in $KESTROVANE_FONT_DIR, <program dir>/fonts and
// <program dir>/../share/kestrovane/fonts.
QStringList fontDirectories();

// Registers every .ttf/.otf file found (recursively) under the given folders with the application's
// font database and returns the families added. Call once after the QGuiApplication exists and
// before the first view is built. Missing folders are skipped; the views then fall back to the
// default family and to text glyphs for icons.
QStringList loadBrandFonts(const QStringList &dirs = fontDirectories());

} // namespace kv
