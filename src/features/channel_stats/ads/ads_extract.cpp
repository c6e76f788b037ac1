#include "features/channel_stats/ads/ads_extract.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace kv {

namespace {

const QRegularExpression &idOnlyRe()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("U?ID:\\s*(\\S+)"),
                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    return re;
}

// White space as Unicode has it (and as the ID-line pattern reads "\s"), line breaks included.
bool isSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0x180E;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The name/ID pairs of one text: "Tên" (or "Tên Ads"; white space allowed before the colon), a colon,
// optional white space, a name running to the end of its line, a line break ("\n" or "\r\n"), then on
// the next line the first "ID:" or "UID:", optional white space (lines too) and the ID. When the ID
// line fails, the name is tried again starting earlier in the white space after the colon (an earlier
// line break gives a different next line). Any letter case.
//
// Read once: the line break after a name and what its next line gives are looked up once per line
// break, however many names share that line.
class PairScanner
{
public:
    explicit PairScanner(QStringView text) : m_text(text), m_n(text.size()) {}

    QStringList ids()
    {
        QStringList out;
        qsizetype pos = 0;
        while (pos < m_n) {
            const qsizetype at = m_text.indexOf(u"tên", pos, Qt::CaseInsensitive);
            if (at < 0)
                break;
            const std::optional<Found> found = pairAt(at);
            if (!found) {
                pos = at + 1;
                continue;
            }
            out.append(found->id.toString());
            pos = found->end;
        }
        return out;
    }

private:
    struct Found
    {
        QStringView id;
        qsizetype end = 0;
    };

    bool wordAt(qsizetype at, QStringView word) const
    {
        return at + word.size() <= m_n && m_text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    }

    std::optional<Found> pairAt(qsizetype at) const
    {
        qsizetype k = at + 3;
        while (k < m_n && isSpace(m_text[k]))
            ++k;
        if (wordAt(k, u"ads:"))
            k += 4;
        else if (k < m_n && m_text[k] == u':')
            k += 1;
        else
            return std::nullopt;
        // The name starts after the longest run of white space first, then at each earlier place in it.
        const qsizetype colon = k;
        qsizetype d = k;
        while (d < m_n && isSpace(m_text[d]))
            ++d;
        qsizetype lineEnd = d < m_n ? lineBreakFrom(d) : m_n;
        qsizetype tried = -1;
        for (qsizetype start = d; start >= colon; --start) {
            if (start < d && isLineBreak(m_text[start])) {
                lineEnd = start; // an empty name; names starting earlier end here
                continue;
            }
            if (start == m_n || lineEnd == tried)
                continue;
            tried = lineEnd;
            if (std::optional<Found> found = idAfter(lineEnd))
                return found;
        }
        return std::nullopt;
    }

    // The first "\r" or "\n" at or after `from` (the text's end when none). Asked with ever later
    // places, so one answer serves every place before it.
    qsizetype lineBreakFrom(qsizetype from) const
    {
        if (m_lineBreak < 0 || from < m_lineBreakFrom || from > m_lineBreak) {
            qsizetype k = from;
            while (k < m_n && !isLineBreak(m_text[k]))
                ++k;
            m_lineBreakFrom = from;
            m_lineBreak = k;
        }
        return m_lineBreak;
    }

    // What follows a name ending at `lineEnd`: its line break, then the ID of the next line.
    std::optional<Found> idAfter(qsizetype lineEnd) const
    {
        const auto known = m_idAfter.constFind(lineEnd);
        if (known != m_idAfter.cend())
            return *known;
        const std::optional<Found> found = readIdAfter(lineEnd);
        m_idAfter.insert(lineEnd, found);
        return found;
    }

    std::optional<Found> readIdAfter(qsizetype lineEnd) const
    {
        if (lineEnd >= m_n)
            return std::nullopt;
        qsizetype k = lineEnd + 1;
        if (m_text[lineEnd] == u'\r') {
            if (k >= m_n || m_text[k] != u'\n')
                return std::nullopt;
            ++k;
        }
        for (; k < m_n && m_text[k] != u'\n'; ++k) {
            qsizetype value = -1;
            if (wordAt(k, u"uid:"))
                value = k + 4;
            else if (wordAt(k, u"id:"))
                value = k + 3;
            if (value < 0)
                continue;
            while (value < m_n && isSpace(m_text[value]))
                ++value;
            if (value == m_n)
                return std::nullopt; // only white space follows: no later "ID:" on the line either
            qsizetype end = value;
            while (end < m_n && !isSpace(m_text[end]))
                ++end;
            return Found{m_text.mid(value, end - value), end};
        }
        return std::nullopt;
    }

    QStringView m_text;
    qsizetype m_n;
    mutable qsizetype m_lineBreakFrom = -1;
    mutable qsizetype m_lineBreak = -1;
    mutable QHash<qsizetype, std::optional<Found>> m_idAfter;
};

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
        const QStringList paired = PairScanner(text).ids();
        for (const QString &id : paired)
            add(id);
        if (!paired.isEmpty())
            continue;
        for (auto it = idOnlyRe().globalMatch(text); it.hasNext();)
            add(it.next().captured(1));
    }
    return out;
}

} // namespace kv
