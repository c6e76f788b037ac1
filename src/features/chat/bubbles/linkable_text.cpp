#include "features/chat/bubbles/linkable_text.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace kv {

namespace {

const QChar kZwsp(0x200B);

const QRegularExpression &urlPattern()
{
    static const QRegularExpression re(QStringLiteral("https?://\\S+"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &mentionPattern()
{
    static const QRegularExpression re(QStringLiteral("@[^@\\x{200B}\\r\\n]+\\x{200B}"));
    return re;
}

QString withoutZwsp(QString s)
{
    s.remove(kZwsp);
    return s;
}

struct Match
{
    qsizetype start;
    qsizetype end;
    LinkPiece::Kind kind;
};

} // namespace

QList<LinkPiece> parseLinkable(const QString &content)
{
    std::vector<Match> matches;
    for (auto it = mentionPattern().globalMatch(content); it.hasNext();) {
        const auto m = it.next();
        matches.push_back({m.capturedStart(), m.capturedEnd(), LinkPiece::Mention});
    }
    if (content.contains(QLatin1String("://"))) {
        for (auto it = urlPattern().globalMatch(content); it.hasNext();) {
            const auto m = it.next();
            matches.push_back({m.capturedStart(), m.capturedEnd(), LinkPiece::Url});
        }
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.start < b.start; });

    QList<LinkPiece> pieces;
    const auto addText = [&pieces](const QString &s) {
        const QString t = withoutZwsp(s);
        if (!t.isEmpty())
            pieces.append({LinkPiece::Text, t, false});
    };
    qsizetype cursor = 0;
    for (const Match &m : matches) {
        if (m.start < cursor)
            continue;
        if (m.start > cursor)
            addText(content.mid(cursor, m.start - cursor));
        const QString raw = content.mid(m.start, m.end - m.start);
        if (m.kind == LinkPiece::Url) {
            pieces.append({LinkPiece::Url, withoutZwsp(raw), true});
        } else {
            const QString text = withoutZwsp(raw);
            const bool everyone = text.mid(1).trimmed().toLower() == u"all";
            pieces.append({LinkPiece::Mention, text, !everyone});
        }
        cursor = m.end;
    }
    if (cursor < content.size())
        addText(content.mid(cursor));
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
