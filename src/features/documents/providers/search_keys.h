#pragma once

#include <QString>

namespace kv {

// A text prepared once for repeated Vietnamese-aware "contains" tests (the rules of vnContains): its
// lower-case form and its accent-folded form.
struct VnKey
{
    QString lower;
    QString folded;
    static VnKey of(const QString &text);
};

// A search text prepared once per keystroke.
struct VnQuery
{
    QString text;    // lower-cased, composed
    bool accented = false;
    static VnQuery of(const QString &query);
    bool isEmpty() const { return text.isEmpty(); }
    // Whether the key holds the query: accent-free queries match folded text, accented ones exactly.
    bool matches(const VnKey &key) const;
};

} // namespace kv
