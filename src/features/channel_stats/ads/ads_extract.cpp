#include "features/channel_stats/ads/ads_extract.h"

#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

constexpr auto kOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &pairRe()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("Tên\\s*(?:Ads)?:\\s*([^\\r\\n]+?)\\r?\\n[^\\n]*?U?ID:\\s*(\\S+)"), kOptions);
        r.optimize();
        return r;
    }();
    return re;
}

const QRegularExpression &idOnlyRe()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("U?ID:\\s*(\\S+)"), kOptions);
        r.optimize();
        return r;
    }();
    return re;
}

} // namespace

QStringList extractAdsIds(const QStringList &texts)
{
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QString &id) {
        const QString trimmed = id.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            return;
        seen.insert(trimmed);
        out.append(trimmed);
    };
    for (const QString &text : texts) {
        bool paired = false;
        for (auto it = pairRe().globalMatch(text); it.hasNext();) {
            paired = true;
            add(it.next().captured(2));
        }
        if (paired)
            continue;
        for (auto it = idOnlyRe().globalMatch(text); it.hasNext();)
            add(it.next().captured(1));
    }
    return out;
}

} // namespace kv
