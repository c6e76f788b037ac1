#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The emoji the composer's picker offers, and the splitting of a text into plain runs and those
// emoji so that views can draw them as glyphs of one look.
namespace kv::emoji {

struct Category
{
    QString key;       // "smileys", "hands", "hearts", "animals", "food", "activities", "objects"
    QString title;     // Vietnamese name of the picker tab (its accessible name)
    QString tab;       // the emoji the tab shows (not always the first of the category)
    QStringList items; // each one grapheme cluster, with U+FE0F where the picker writes it
};

// The picker's list, category by category. The known set is exactly these emoji.
const QList<Category> &pickerCategories();
const QSet<QString> &knownSet();
bool isKnown(const QString &cluster);

// The text split into extended grapheme clusters (Unicode text segmentation).
QStringList graphemeClusters(const QString &text);

// Relative asset path of an emoji's picture: its code points without U+FE0E/U+FE0F, in lower-case
// hex, joined with "_": "assets/emoji/emoji_u1f600.svg", "assets/emoji/emoji_u2764.svg" for ❤️.
QString assetPath(const QString &cluster);

struct Span
{
    bool isEmoji = false;
    QString text; // the plain run, or the emoji's cluster
    bool operator==(const Span &) const = default;
};

// Plain runs and known emoji, in order: a known cluster ends the run before it and becomes its own
// span; unknown emoji (and skin-tone variants not in the set) stay in the plain runs.
QList<Span> awareSpans(const QString &text);

} // namespace kv::emoji
