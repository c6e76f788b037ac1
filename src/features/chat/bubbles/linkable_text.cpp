#include "features/chat/bubbles/linkable_text.h"

#include <QUrl>

#include <algorithm>
#include <vector>

namespace kv {

namespace {

constexpr char16_t kZwsp = 0x200B;

bool isAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

struct Match
{
    qsizetype start;
    qsizetype end;
    LinkPiece::Kind kind;
};

// "@", a name of at least one character without "@", U+200B or a line break, and the U+200B that ends it.
std::vector<Match> mentionMatches(QStringView text)
{
    std::vector<Match> out;
    const qsizetype n = text.size();
    qsizetype at = text.indexOf(u'@');
    while (at >= 0) {
        qsizetype end = at + 1;
        while (end < n) {
            const char16_t c = text[end].unicode();
            if (c == u'@' || c == kZwsp || c == u'\r' || c == u'\n')
                break;
            ++end;
        }
        if (end > at + 1 && end < n && text[end] == kZwsp) {
            out.push_back({at, end + 1, LinkPiece::Mention});
            at = text.indexOf(u'@', end + 1);
        } else {
            // Nothing between here and `end` is an "@".
            at = end < n && text[end] == u'@' ? end : text.indexOf(u'@', end);
        }
    }
    return out;
}

// Length of "http://" or "https://" (letters in any case; the "s" also as U+017F, which folds to it)
// at `at`, or 0.
qsizetype schemeLength(QStringView text, qsizetype at)
{
    const auto is = [&](qsizetype i, char16_t lower) {
        return i < text.size() && (text[i].unicode() | 0x20) == lower && text[i].unicode() < 0x80;
    };
    if (!is(at, u'h') || !is(at + 1, u't') || !is(at + 2, u't') || !is(at + 3, u'p'))
        return 0;
    qsizetype i = at + 4;
    if (i < text.size() && (is(i, u's') || text[i] == QChar(0x017F)))
        ++i;
    if (text.sliced(std::min(i, text.size())).startsWith(u"://"))
        return i + 3 - at;
    return 0;
}

// "http://" or "https://" and at least one character up to the next white space.
std::vector<Match> urlMatches(QStringView text)
{
    std::vector<Match> out;
    const qsizetype n = text.size();
    for (qsizetype at = 0; at < n;) {
        const char16_t c = text[at].unicode();
        const qsizetype scheme = (c | 0x20) == u'h' ? schemeLength(text, at) : 0;
        if (scheme == 0 || at + scheme >= n || isAsciiSpace(text[at + scheme].unicode())) {
            ++at;
            continue;
        }
        qsizetype end = at + scheme;
        while (end < n && !isAsciiSpace(text[end].unicode()))
            ++end;
        out.push_back({at, end, LinkPiece::Url});
        at = end;
    }
    return out;
}

// The text without U+200B, copied once.
QString withoutZwsp(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (const QChar c : s) {
        if (c != kZwsp)
            *to++ = c;
    }
    out.truncate(to - out.constData());
    return out;
}

} // namespace

QList<LinkPiece> parseLinkable(const QString &content)
{
    const QStringView text(content);
    std::vector<Match> mentions;
    std::vector<Match> urls;
    // Text that is not valid UTF-16 has neither links nor mentions, as the patterns these rules come
    // from refuse it.
    if (text.isValidUtf16()) {
        mentions = mentionMatches(text);
        if (text.contains(u"://"))
            urls = urlMatches(text);
    }

    QList<LinkPiece> pieces;
    pieces.reserve(qsizetype(2 * (mentions.size() + urls.size()) + 1));
    const auto addText = [&pieces](QStringView s) {
        QString t = withoutZwsp(s);
        if (!t.isEmpty())
            pieces.append({LinkPiece::Text, std::move(t), false});
    };
    qsizetype cursor = 0;
    // The two lists in order of their starts (a mention and a link never start at the same place); a
    // match that starts inside the one taken before is left out.
    auto m = mentions.cbegin();
    auto u = urls.cbegin();
    while (m != mentions.cend() || u != urls.cend()) {
        const bool takeMention = u == urls.cend() || (m != mentions.cend() && m->start < u->start);
        const Match match = takeMention ? *m++ : *u++;
        if (match.start < cursor)
            continue;
        if (match.start > cursor)
            addText(text.sliced(cursor, match.start - cursor));
        QString piece = withoutZwsp(text.sliced(match.start, match.end - match.start));
        if (match.kind == LinkPiece::Url) {
            pieces.append({LinkPiece::Url, std::move(piece), true});
        } else {
            const bool everyone = QStringView(piece).sliced(1).trimmed().compare(u"all", Qt::CaseInsensitive) == 0;
            pieces.append({LinkPiece::Mention, std::move(piece), !everyone});
        }
        cursor = match.end;
    }
    if (cursor < text.size())
        addText(text.sliced(cursor));
    return pieces;
}

QString linkableHtml(const QList<LinkPiece> &pieces, const std::function<QString(const QString &)> &plainToHtml,
                     const QString &linkColor, const QString &mentionColor)
{
    QString out;
    for (const LinkPiece &p : pieces) {
        switch (p.kind) {
        case LinkPiece::Text:
            out += plainToHtml(p.text);
            break;
        case LinkPiece::Url:
            out += QStringLiteral("<a href=\"") + p.text.toHtmlEscaped() + QStringLiteral("\" style=\"color:")
                   + linkColor + QStringLiteral("\"><i>") + p.text.toHtmlEscaped() + QStringLiteral("</i></a>");
            break;
        case LinkPiece::Mention: {
            const QString bold = QStringLiteral("<b style=\"color:") + mentionColor + QStringLiteral("\">")
                                 + p.text.toHtmlEscaped() + QStringLiteral("</b>");
            if (p.tappable) {
                const QString name = QString::fromLatin1(QUrl::toPercentEncoding(p.text.mid(1)));
                out += QStringLiteral("<a href=\"mention:") + name + QStringLiteral("\" style=\"text-decoration:none; color:")
                       + mentionColor + QStringLiteral("\">") + bold + QStringLiteral("</a>");
            } else {
                out += bold;
            }
            break;
        }
        }
    }
    return out;
}

QString mentionNameOf(const QString &link)
{
    static const QString prefix = QStringLiteral("mention:");
    if (!link.startsWith(prefix))
        return {};
    return QUrl::fromPercentEncoding(link.mid(prefix.size()).toUtf8());
}

bool isOpenableLink(const QString &link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace kv
