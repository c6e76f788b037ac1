/*
 * Prepares texts and queries for matching. A query that folding changes, such as "kế", is sought
 * in the lower-case form; "ke" is sought in the folded form and finds both.
 */
#include "features/documents/providers/search_keys.h"

#include "utils/text/vn_search.h"

namespace kv {

VnKey VnKey::of(const QString &text)
{
    return VnKey{text.normalized(QString::NormalizationForm_C).toLower(), normalizeVn(text)};
}

VnQuery VnQuery::of(const QString &query)
{
    VnQuery q;
    q.text = query.normalized(QString::NormalizationForm_C).toLower();
    q.accented = normalizeVn(q.text) != q.text;
    return q;
}

bool VnQuery::matches(const VnKey &key) const
{
    if (text.isEmpty())
        return true;
    return accented ? key.lower.contains(text) : key.folded.contains(text);
}

} // namespace kv
