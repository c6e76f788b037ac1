#include "utils/text/text_format_utils.h"
#include "utils/text/html_entities.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

// Every pattern of the conversion is matched by a hand-written scanner with the meaning of the
// regular expression it stands for (leftmost match, lazy content up to the first closer, global
// replacement continuing after each match). A closer is searched from positions that only grow
// during one scan, and each search remembers its last answer, so one scan costs one walk of the
// text per closer: no backtracking, no recursion, whatever the nesting.

namespace kv {

namespace {

constexpr int kMaxPasses = 20;

const QLatin1StringView kSpanStart("___SPAN_START_");
const QLatin1StringView kSpanMid("___");
const QLatin1StringView kSpanEnd("___SPAN_END___");

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isWordChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'_';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Appends pieces one by one: `out += a + b` with the string builder reserves the exact new size
// on every call, which reallocates the whole output each time.
template<typename... Pieces>
void appendAll(QString &out, const Pieces &...pieces)
{
    (out.append(pieces), ...);
}

bool startsAt(QStringView text, qsizetype pos, QLatin1StringView needle,
              Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return pos >= 0 && pos <= text.size() && text.sliced(pos).startsWith(needle, cs);
}

// First occurrence at or after `from` of whatever `search` looks for, for positions that mostly
// grow: a repeated or later question inside the last answered stretch costs nothing.
class CachedSearch
{
public:
    explicit CachedSearch(std::function<qsizetype(qsizetype)> search) : m_search(std::move(search)) {}

    qsizetype find(qsizetype from)
    {
        if (m_known && from >= m_from && (m_result < 0 || m_result >= from))
            return m_result;
        m_known = true;
        m_from = from;
        m_result = m_search(from);
        return m_result;
    }

private:
    std::function<qsizetype(qsizetype)> m_search;
    bool m_known = false;
    qsizetype m_from = 0;
    qsizetype m_result = -1;
};

// Case-insensitive search for an ASCII needle: jumps between occurrences of its first character
// (either case), which is much faster than a general folding search for tag-like needles.
qsizetype indexOfAsciiCi(QStringView text, QStringView needle, qsizetype from)
{
    const QChar first = needle.front();
    const bool letter = first.isLetter();
    const QChar lower = first.toLower();
    const QChar upper = first.toUpper();
    while (from <= text.size() - needle.size()) {
        qsizetype p = text.indexOf(lower, from);
        if (letter) {
            const qsizetype q = text.indexOf(upper, from);
            if (p < 0 || (q >= 0 && q < p))
                p = q;
        }
        if (p < 0 || p > text.size() - needle.size())
            return -1;
        if (text.sliced(p, needle.size()).compare(needle, Qt::CaseInsensitive) == 0)
            return p;
        from = p + 1;
    }
    return -1;
}

CachedSearch needleSearch(QStringView text, QString needle, Qt::CaseSensitivity cs)
{
    return CachedSearch([text, needle = std::move(needle), cs](qsizetype from) -> qsizetype {
        if (from > text.size() || needle.isEmpty())
            return -1;
        return cs == Qt::CaseInsensitive ? indexOfAsciiCi(text, needle, from) : text.indexOf(needle, from);
    });
}

// The text under conversion and a second buffer that each pass writes into; the two swap after a
// pass that changed something, so a long text is not allocated afresh for every pass.
struct WorkText
{
    QString text;
    QString scratch;

    template<typename Pass>
    bool run(Pass pass)
    {
        scratch.resize(0);
        if (!pass(QStringView(text), scratch))
            return false;
        std::swap(text, scratch);
        return true;
    }
};

struct Closer
{
    qsizetype start = -1;
    qsizetype end = -1;
};

// Global replacement of OPEN ([\s\S]*?) CLOSE. `open(p)` tells whether OPEN starts at p (the text
// holds `lead` there) and returns its end, or -1; `close(from)` returns the first CLOSE starting at
// or after `from`; `emit(out, inner)` writes the replacement. minInner is 1 for "+?" content.
//
// Like every pass below, it reads `view` and writes into `out` (empty on entry); it returns whether
// it replaced anything, and only then is `out` the new text.
template<typename OpenFn, typename CloseFn, typename EmitFn>
bool replacePairs(QStringView view, QString &out, QChar lead, qsizetype minInner, OpenFn open,
                  CloseFn close, EmitFn emit)
{
    qsizetype copied = 0;
    qsizetype pos = 0;
    int replaced = 0;
    while (true) {
        const qsizetype p = view.indexOf(lead, pos);
        if (p < 0)
            break;
        const qsizetype openEnd = open(p);
        if (openEnd < 0) {
            pos = p + 1;
            continue;
        }
        const Closer c = close(openEnd + minInner);
        if (c.start < 0) {
            pos = p + 1;
            continue;
        }
        if (replaced++ == 0)
            out.reserve(view.size() + view.size() / 8);
        out.append(view.sliced(copied, p - copied));
        emit(out, view.sliced(openEnd, c.start - openEnd));
        copied = c.end;
        pos = c.end;
    }
    if (replaced == 0)
        return false;
    out.append(view.sliced(copied));
    return true;
}

// Closer made of the first occurrence of any of the given literal texts.
class LiteralCloser
{
public:
    LiteralCloser(QStringView text, const QStringList &needles, Qt::CaseSensitivity cs)
    {
        for (const QString &n : needles) {
            m_lengths.append(n.size());
            m_searches.emplace_back(needleSearch(text, n, cs));
        }
    }

    Closer operator()(qsizetype from)
    {
        Closer best;
        for (size_t i = 0; i < m_searches.size(); ++i) {
            const qsizetype q = m_searches[i].find(from);
            if (q >= 0 && (best.start < 0 || q < best.start))
                best = Closer{q, q + m_lengths[int(i)]};
        }
        return best;
    }

private:
    std::vector<CachedSearch> m_searches;
    QList<qsizetype> m_lengths;
};

// The end (one past ">") of an opening tag "<" name "\b" "[^>]*" ">" at p, or -1.
qsizetype tagOpenEnd(QStringView text, qsizetype p, QLatin1StringView name, CachedSearch &gt,
                     bool wordBoundary = true)
{
    if (!startsAt(text, p + 1, name))
        return -1;
    const qsizetype after = p + 1 + name.size();
    if (wordBoundary && after < text.size() && isWordChar(text[after]))
        return -1;
    const qsizetype q = gt.find(after);
    return q < 0 ? -1 : q + 1;
}

CachedSearch gtSearch(QStringView text)
{
    return CachedSearch([text](qsizetype from) {
        return from > text.size() ? qsizetype(-1) : text.indexOf(u'>', from);
    });
}

// ---- Markdown side ----

// "(?<!\*)\*(?!\*)": an asterisk with no asterisk on either side.
bool isLoneStar(QStringView t, qsizetype i)
{
    return t[i] == u'*' && (i == 0 || t[i - 1] != u'*') && (i + 1 >= t.size() || t[i + 1] != u'*');
}

qsizetype findLoneStar(QStringView t, qsizetype from)
{
    for (qsizetype i = t.indexOf(u'*', from); i >= 0; i = t.indexOf(u'*', i + 1)) {
        if (isLoneStar(t, i))
            return i;
    }
    return -1;
}

// "MM([\s\S]+?)MM" with a two-character marker; `emit(out, inner)` writes each match.
template<typename EmitFn>
bool scanDoubleMarker(QStringView view, QString &out, QLatin1StringView marker, EmitFn emit)
{
    LiteralCloser close(view, {QString(marker)}, Qt::CaseSensitive);
    return replacePairs(
        view, out, QChar(marker[0]), 1,
        [&](qsizetype p) { return startsAt(view, p, marker, Qt::CaseSensitive) ? p + 2 : -1; }, close, emit);
}

// "(?<!\*)\*(?!\*)([\s\S]+?)(?<!\*)\*(?!\*)", the italic pair.
template<typename EmitFn>
bool scanItalic(QStringView view, QString &out, EmitFn emit)
{
    CachedSearch star([view](qsizetype from) { return findLoneStar(view, from); });
    return replacePairs(
        view, out, u'*', 1, [&](qsizetype p) { return isLoneStar(view, p) ? p + 1 : -1; },
        [&](qsizetype from) {
            const qsizetype q = star.find(from);
            return q < 0 ? Closer{} : Closer{q, q + 1};
        },
        emit);
}

// "MM([\s\S]+?)MM" with a two-character marker, e.g. "**" -> open + inner + close.
bool replaceDoubleMarker(QStringView view, QString &out, QLatin1StringView marker,
                         QLatin1StringView openTag, QLatin1StringView closeTag)
{
    return scanDoubleMarker(view, out, marker, [&](QString &out, QStringView inner) {
        out.append(openTag);
        out.append(inner);
        out.append(closeTag);
    });
}

bool replaceItalic(QStringView view, QString &out)
{
    return scanItalic(view, out, [](QString &out, QStringView inner) {
        out.append(QLatin1StringView("<i>"));
        out.append(inner);
        out.append(QLatin1StringView("</i>"));
    });
}

// The span forms that rich text carries as HTML: <span style="..."> and </span>. Returns the end
// of the tag at p, or -1.
qsizetype spanFormEnd(QStringView t, qsizetype p)
{
    static const QLatin1StringView close("</span>");
    static const QLatin1StringView open("<span style=\"");
    if (startsAt(t, p, close))
        return p + close.size();
    if (!startsAt(t, p, open))
        return -1;
    for (qsizetype i = p + open.size(); i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'"')
            return (i + 1 < t.size() && t[i + 1] == u'>') ? i + 2 : -1;
        if (c == u'<' || c == u'>' || c == u'\n')
            return -1;
    }
    return -1;
}

// Stands in for a kept span tag while the marker passes run; such a character in the user's text
// is written as a character reference instead.
constexpr char16_t kSpanPlaceholder = u'\uE000';

// ---- HTML side ----

struct StyledTag
{
    qsizetype nameStart = 0;
    qsizetype nameEnd = 0;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    qsizetype end = 0; // one past ">"
};

CachedSearch charSearch(QStringView text, QChar c)
{
    return CachedSearch([text, c](qsizetype from) {
        return from > text.size() ? qsizetype(-1) : text.indexOf(c, from);
    });
}

const QLatin1StringView kStyleAttribute("style=");

// The first "style=" at or after `from`, compared as a case-insensitive search compares (so "ſ"
// counts as "s"), but without a general search's cost for each position.
qsizetype findStyleAttribute(QStringView t, qsizetype from)
{
    for (qsizetype i = from; i + kStyleAttribute.size() <= t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if ((c == u's' || c == u'S' || c == 0x017F) && t[i + kStyleAttribute.size() - 1] == u'='
            && t.sliced(i, kStyleAttribute.size()).compare(kStyleAttribute, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The style attributes of a text for parseStyledTag: the first position at or after `from` where
// "style=" follows white space and opens a quoted value that closes before the tag's ">". Whether a
// position qualifies does not depend on where its tag starts (a tag's ">" is the first one after
// any of its attributes), so one walk of the text answers all the tags of a pass, however many "<"
// share one far-away ">". Not copyable: its searches refer to its members.
class StyleAttributes
{
public:
    explicit StyleAttributes(QStringView text)
        : m_text(text), m_gt(gtSearch(text)), m_doubleQuote(charSearch(text, u'"')),
          m_singleQuote(charSearch(text, u'\'')), m_first([this](qsizetype from) { return scan(from); })
    {
    }
    StyleAttributes(const StyleAttributes &) = delete;
    StyleAttributes &operator=(const StyleAttributes &) = delete;

    qsizetype find(qsizetype from) { return m_first.find(from); }
    // The closing quote of the value of the attribute at s (one that find() gave).
    qsizetype closingQuote(qsizetype s)
    {
        const qsizetype quotePos = s + kStyleAttribute.size();
        return quoteSearch(m_text[quotePos]).find(quotePos + 1);
    }

private:
    CachedSearch &quoteSearch(QChar quote) { return quote == u'"' ? m_doubleQuote : m_singleQuote; }

    qsizetype scan(qsizetype from)
    {
        for (qsizetype s = findStyleAttribute(m_text, std::max<qsizetype>(from, 1)); s >= 0;
             s = findStyleAttribute(m_text, s + 1)) {
            if (!m_text[s - 1].isSpace())
                continue;
            const qsizetype quotePos = s + kStyleAttribute.size();
            const qsizetype tagEnd = m_gt.find(s);
            if (tagEnd < 0)
                return -1; // no ">" after it: no later position can close a tag either
            if (quotePos >= tagEnd)
                continue;
            const QChar quote = m_text[quotePos];
            if (quote != u'"' && quote != u'\'')
                continue;
            const qsizetype closing = quoteSearch(quote).find(quotePos + 1);
            if (closing >= 0 && closing < tagEnd)
                return s;
        }
        return -1;
    }

    QStringView m_text;
    CachedSearch m_gt;
    CachedSearch m_doubleQuote;
    CachedSearch m_singleQuote;
    CachedSearch m_first;
};

// The closing tags "</name>" of a text, for elements of any name. The first few names are each
// looked for with a search of their own (a walk of the text per name, as ordinary documents need);
// past that, one walk indexes where every closing tag starts, by name, so that a text with
// thousands of different names costs no more. Names are matched as a case-insensitive search for
// "</name>" matches them: each character case-folded.
class ClosingTags
{
public:
    explicit ClosingTags(QStringView text) : m_text(text) {}

    // Start of the first "</name>" at or after `from` (name: ASCII letters and digits in lower case),
    // or -1. `from` only grows for each name.
    qsizetype find(const QString &name, qsizetype from)
    {
        if (!m_indexed) {
            auto it = m_searches.find(name);
            if (it == m_searches.end() && m_searches.size() < kSearchedNames)
                it = m_searches.insert(name, needleSearch(m_text, QLatin1StringView("</") + name + u'>', Qt::CaseInsensitive));
            if (it != m_searches.end())
                return it->find(from);
            index();
        }
        const auto it = m_starts.constFind(name);
        if (it == m_starts.cend())
            return -1;
        const auto at = std::lower_bound(it->cbegin(), it->cend(), from);
        return at == it->cend() ? -1 : *at;
    }

private:
    static constexpr qsizetype kSearchedNames = 16;

    void index()
    {
        m_indexed = true;
        QString name;
        for (qsizetype p = m_text.indexOf(u"</"); p >= 0; p = m_text.indexOf(u"</", p + 1)) {
            name.resize(0);
            qsizetype i = p + 2;
            for (; i < m_text.size(); ++i) {
                const char16_t u = m_text[i].unicode();
                const QChar folded = u >= 0x80 ? m_text[i].toCaseFolded() : QChar(u >= u'A' && u <= u'Z' ? u + 0x20 : u);
                if (!isAsciiAlnum(folded))
                    break;
                name += folded;
            }
            if (!name.isEmpty() && i < m_text.size() && m_text[i] == u'>')
                m_starts[name].append(p);
        }
    }

    QStringView m_text;
    QHash<QString, CachedSearch> m_searches;
    bool m_indexed = false;
    QHash<QString, QList<qsizetype>> m_starts;
};

// An opening tag of letters and digits with a quoted style attribute at p:
// "<" name "\b" attributes containing style="..." or style='...' ">". `gt` and `styles` belong to
// the same text, and both are asked for positions that only grow.
std::optional<StyledTag> parseStyledTag(QStringView t, qsizetype p, CachedSearch &gt, StyleAttributes &styles)
{
    qsizetype i = p + 1;
    while (i < t.size() && isAsciiAlnum(t[i]))
        ++i;
    if (i == p + 1 || i >= t.size() || t[i] == u'_')
        return std::nullopt;
    const qsizetype q = gt.find(i);
    if (q < 0)
        return std::nullopt;
    // The first attribute that qualifies must lie inside this tag: before its ">".
    const qsizetype s = styles.find(i + 1);
    if (s < 0 || s >= q)
        return std::nullopt;
    return StyledTag{p + 1, i, s + kStyleAttribute.size() + 1, styles.closingQuote(s), q + 1};
}

// A style value written inside double quotes.
QString attributeText(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'"')
            out += QLatin1StringView("&quot;");
        else if (c == u'<')
            out += QLatin1StringView("&lt;");
        else if (c == u'>')
            out += QLatin1StringView("&gt;");
        else
            out += c;
    }
    return out;
}

// Value of the first declaration whose property is exactly `property` (any case), trimmed.
QString declarationValue(QStringView style, QLatin1StringView property)
{
    for (QStringView decl : style.split(u';')) {
        const qsizetype colon = decl.indexOf(u':');
        if (colon < 0)
            continue;
        if (decl.first(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0)
            return decl.sliced(colon + 1).trimmed().toString();
    }
    return {};
}

// "name\s*:\s*" followed by one of the values and a word boundary, anywhere in the style text.
bool hasDeclaration(QStringView style, QLatin1StringView name,
                    const std::function<qsizetype(QStringView rest)> &valueLength)
{
    for (qsizetype s = style.indexOf(name, 0, Qt::CaseInsensitive); s >= 0;
         s = style.indexOf(name, s + 1, Qt::CaseInsensitive)) {
        qsizetype i = s + name.size();
        while (i < style.size() && style[i].isSpace())
            ++i;
        if (i >= style.size() || style[i] != u':')
            continue;
        ++i;
        while (i < style.size() && style[i].isSpace())
            ++i;
        const qsizetype len = valueLength(style.sliced(i));
        if (len > 0 && (i + len >= style.size() || !isWordChar(style[i + len])))
            return true;
    }
    return false;
}

bool isBold(QStringView style)
{
    return hasDeclaration(style, QLatin1StringView("font-weight"), [](QStringView rest) -> qsizetype {
        if (rest.startsWith(QLatin1StringView("bold"), Qt::CaseInsensitive))
            return 4;
        if (rest.size() >= 3 && rest[0] >= u'6' && rest[0] <= u'9' && rest[1] == u'0' && rest[2] == u'0')
            return 3;
        return 0;
    });
}

bool isItalic(QStringView style)
{
    return hasDeclaration(style, QLatin1StringView("font-style"), [](QStringView rest) -> qsizetype {
        return rest.startsWith(QLatin1StringView("italic"), Qt::CaseInsensitive) ? 6 : 0;
    });
}

// Writes the element's content with the formatting its style asks for: bold innermost, then
// italic, underline, strike, and the span of colour and size outermost.
void appendRestyled(QString &out, QStringView style, QStringView content)
{
    const bool bold = isBold(style);
    const bool italic = isItalic(style);
    const QString decoration = declarationValue(style, QLatin1StringView("text-decoration"));
    const bool underline = decoration.contains(QLatin1StringView("underline"), Qt::CaseInsensitive);
    const bool strike = decoration.contains(QLatin1StringView("line-through"), Qt::CaseInsensitive);

    QStringList decls;
    const QString color = declarationValue(style, QLatin1StringView("color"));
    const QString size = declarationValue(style, QLatin1StringView("font-size"));
    const QString background = declarationValue(style, QLatin1StringView("background-color"));
    if (!color.isEmpty())
        decls << QLatin1StringView("color: ") + color;
    if (!size.isEmpty())
        decls << QLatin1StringView("font-size: ") + size;
    if (!background.isEmpty())
        decls << QLatin1StringView("background-color: ") + background;

    if (!decls.isEmpty()) {
        appendAll(out, QLatin1StringView("<span style=\""), attributeText(decls.join(QLatin1StringView("; "))),
                  QLatin1StringView(";\">"));
    }
    if (strike)
        out.append(QLatin1StringView("<s>"));
    if (underline)
        out.append(QLatin1StringView("<u>"));
    if (italic)
        out.append(QLatin1StringView("<i>"));
    if (bold)
        out.append(QLatin1StringView("<strong>"));
    out.append(content);
    if (bold)
        out.append(QLatin1StringView("</strong>"));
    if (italic)
        out.append(QLatin1StringView("</i>"));
    if (underline)
        out.append(QLatin1StringView("</u>"));
    if (strike)
        out.append(QLatin1StringView("</s>"));
    if (!decls.isEmpty())
        out.append(QLatin1StringView("</span>"));
}

bool isKeptSpan(QStringView name, QStringView style)
{
    if (name.compare(QLatin1StringView("span"), Qt::CaseInsensitive) != 0)
        return false;
    return style.contains(QLatin1StringView("font-size:"), Qt::CaseInsensitive)
           || style.contains(QLatin1StringView("color:"), Qt::CaseInsensitive)
           || style.contains(QLatin1StringView("background-color:"), Qt::CaseInsensitive);
}

// One pass over the styled elements; returns whether it rewrote any.
bool restyleElementsPass(QStringView view, QString &out)
{
    CachedSearch gt = gtSearch(view);
    StyleAttributes styles(view);
    ClosingTags closers(view);
    qsizetype copied = 0;
    qsizetype pos = 0;
    bool changed = false;
    while (true) {
        const qsizetype p = view.indexOf(u'<', pos);
        if (p < 0)
            break;
        const std::optional<StyledTag> tag = parseStyledTag(view, p, gt, styles);
        if (!tag) {
            pos = p + 1;
            continue;
        }
        const QStringView name = view.sliced(tag->nameStart, tag->nameEnd - tag->nameStart);
        const QString key = name.toString().toLower();
        const qsizetype q = closers.find(key, tag->end);
        if (q < 0) {
            pos = p + 1;
            continue;
        }
        const qsizetype elementEnd = q + key.size() + 3;
        const QStringView style = view.sliced(tag->valueStart, tag->valueEnd - tag->valueStart);
        if (isKeptSpan(name, style)) {
            pos = elementEnd;
            continue;
        }
        if (!changed)
            out.reserve(view.size() + view.size() / 8);
        out.append(view.sliced(copied, p - copied));
        appendAll(out, u'<', name, u'>');
        appendRestyled(out, style, view.sliced(tag->end, q - tag->end));
        appendAll(out, QLatin1StringView("</"), name, u'>');
        copied = elementEnd;
        pos = elementEnd;
        changed = true;
    }
    if (!changed)
        return false;
    out.append(view.sliced(copied));
    return true;
}

bool replaceHeading(QStringView view, QString &out, QLatin1StringView name, QLatin1StringView size)
{
    CachedSearch gt = gtSearch(view);
    LiteralCloser close(view, {QString(QLatin1StringView("</") + name + u'>')}, Qt::CaseInsensitive);
    return replacePairs(
        view, out, u'<', 0, [&](qsizetype p) { return tagOpenEnd(view, p, name, gt); }, close,
        [&](QString &out, QStringView inner) {
            appendAll(out, QLatin1StringView("<span style=\"font-size: "), size, QLatin1StringView(";\"><strong>"));
            out += inner;
            out += QLatin1StringView("</strong></span>");
        });
}

void preprocessHtmlStyles(WorkText &w)
{
    w.run([](QStringView in, QString &out) { return replaceHeading(in, out, QLatin1StringView("h1"), QLatin1StringView("22px")); });
    w.run([](QStringView in, QString &out) { return replaceHeading(in, out, QLatin1StringView("h2"), QLatin1StringView("20px")); });
    w.run([](QStringView in, QString &out) { return replaceHeading(in, out, QLatin1StringView("h3"), QLatin1StringView("18px")); });
    w.run([](QStringView in, QString &out) { return replaceHeading(in, out, QLatin1StringView("h4"), QLatin1StringView("18px")); });
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!w.run(restyleElementsPass))
            break;
    }
}

// The part of the document to convert: the clipboard fragment, else the body, else everything.
QStringView extractFragment(QStringView html)
{
    static const QLatin1StringView startMark("<!--StartFragment-->");
    static const QLatin1StringView endMark("<!--EndFragment-->");
    const qsizetype s = html.indexOf(startMark);
    const qsizetype e = html.indexOf(endMark);
    if (s >= 0 && e >= 0 && s < e) {
        const qsizetype from = s + startMark.size();
        // The markers may overlap ("<!--StartFragment-->" ends inside the end marker): nothing between.
        return from <= e ? html.sliced(from, e - from) : QStringView();
    }
    const qsizetype body = html.indexOf(QLatin1StringView("<body"));
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1StringView("</body>"));
    if (body < 0 || bodyEnd < 0)
        return html;
    const qsizetype gt = html.indexOf(u'>', body);
    if (gt < 0 || gt >= bodyEnd)
        return html;
    return html.sliced(gt + 1, bodyEnd - gt - 1);
}

// The fragment, with "\r\n" and then every remaining "\r" turned into "\n".
bool fragmentWithLineFeeds(QStringView html, QString &out)
{
    const QStringView fragment = extractFragment(html);
    out.reserve(fragment.size());
    for (qsizetype i = 0; i < fragment.size(); ++i) {
        const QChar c = fragment[i];
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < fragment.size() && fragment[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return true;
}

// Step 4: every styled span becomes marker + index + content + end marker, its style kept aside.
bool protectSpansPass(QStringView view, QString &out, QStringList &styles)
{
    CachedSearch gt = gtSearch(view);
    StyleAttributes attributes(view);
    CachedSearch closer = needleSearch(view, QStringLiteral("</span>"), Qt::CaseInsensitive);
    qsizetype copied = 0;
    qsizetype pos = 0;
    bool replaced = false;
    while (true) {
        const qsizetype p = view.indexOf(u'<', pos);
        if (p < 0)
            break;
        const std::optional<StyledTag> tag = parseStyledTag(view, p, gt, attributes);
        if (!tag
            || view.sliced(tag->nameStart, tag->nameEnd - tag->nameStart)
                       .compare(QLatin1StringView("span"), Qt::CaseInsensitive)
                   != 0) {
            pos = p + 1;
            continue;
        }
        const qsizetype q = closer.find(tag->end);
        if (q < 0) {
            pos = p + 1;
            continue;
        }
        if (!replaced)
            out.reserve(view.size() + view.size() / 8);
        out.append(view.sliced(copied, p - copied));
        appendAll(out, kSpanStart, QString::number(styles.size()), kSpanMid);
        out.append(view.sliced(tag->end, q - tag->end));
        out += kSpanEnd;
        styles << view.sliced(tag->valueStart, tag->valueEnd - tag->valueStart).toString();
        copied = q + 7;
        pos = copied;
        replaced = true;
    }
    if (!replaced)
        return false;
    out.append(view.sliced(copied));
    return true;
}

// Step 15: markers back to spans. An index with no kept style (text typed by hand) stays as text.
bool restoreSpansPass(QStringView view, QString &out, const QStringList &styles)
{
    CachedSearch endMarker = needleSearch(view, QString(kSpanEnd), Qt::CaseSensitive);
    qsizetype copied = 0;
    qsizetype pos = 0;
    bool replaced = false;
    while (true) {
        const qsizetype p = view.indexOf(kSpanStart, pos);
        if (p < 0)
            break;
        qsizetype i = p + kSpanStart.size();
        const qsizetype digits = i;
        while (i < view.size() && isDigit(view[i]))
            ++i;
        if (i == digits || !startsAt(view, i, kSpanMid, Qt::CaseSensitive)) {
            pos = p + 1;
            continue;
        }
        const qsizetype contentStart = i + kSpanMid.size();
        const qsizetype q = endMarker.find(contentStart);
        if (q < 0)
            break;
        bool ok = false;
        const qsizetype n = view.sliced(digits, i - digits).toLongLong(&ok);
        if (!ok || n < 0 || n >= styles.size()) {
            pos = p + 1;
            continue;
        }
        if (!replaced)
            out.reserve(view.size() + view.size() / 8);
        out.append(view.sliced(copied, p - copied));
        appendAll(out, QLatin1StringView("<span style=\""), attributeText(styles.at(n)), QLatin1StringView("\">"));
        out.append(view.sliced(contentStart, q - contentStart));
        out += QLatin1StringView("</span>");
        copied = q + kSpanEnd.size();
        pos = copied;
        replaced = true;
    }
    if (!replaced)
        return false;
    out.append(view.sliced(copied));
    return true;
}

// "<(a|b)>([\s\S]*?)</(a|b)>" for attribute-free tags -> marker + content + marker.
bool replaceSimpleTags(QStringView view, QString &out, std::initializer_list<QLatin1StringView> opens,
                       const QStringList &closes, QLatin1StringView marker)
{
    LiteralCloser close(view, closes, Qt::CaseInsensitive);
    return replacePairs(
        view, out, u'<', 0,
        [&](qsizetype p) -> qsizetype {
            for (QLatin1StringView o : opens) {
                if (startsAt(view, p, o))
                    return p + o.size();
            }
            return -1;
        },
        close,
        [&](QString &out, QStringView inner) {
            out += marker;
            out += inner;
            out += marker;
        });
}

// "<li\b[^>]*>([\s\S]*?)</li>" -> prefix + trimmed item + "\n"; the prefix is asked per item.
bool replaceListItems(QStringView view, QString &out, const std::function<QString()> &prefix)
{
    CachedSearch gt = gtSearch(view);
    LiteralCloser close(view, {QStringLiteral("</li>")}, Qt::CaseInsensitive);
    return replacePairs(
        view, out, u'<', 0, [&](qsizetype p) { return tagOpenEnd(view, p, QLatin1StringView("li"), gt); },
        close,
        [&](QString &out, QStringView inner) {
            out += prefix();
            out += inner.trimmed();
            out += u'\n';
        });
}

bool replaceLists(QStringView view, QString &out, QLatin1StringView name, bool numbered)
{
    CachedSearch gt = gtSearch(view);
    LiteralCloser close(view, {QString(QLatin1StringView("</") + name + u'>')}, Qt::CaseInsensitive);
    return replacePairs(
        view, out, u'<', 0, [&](qsizetype p) { return tagOpenEnd(view, p, name, gt); }, close,
        [&](QString &out, QStringView inner) {
            int n = 0;
            QString itemsOut;
            const bool any = replaceListItems(inner, itemsOut, [&] {
                return numbered ? QString::number(++n) + QLatin1StringView(". ") : QStringLiteral("* ");
            });
            const QStringView items = any ? QStringView(itemsOut) : inner;
            QStringList lines;
            for (QStringView line : items.split(u'\n')) {
                line = line.trimmed();
                if (!line.isEmpty())
                    lines << line.toString();
            }
            out += u'\n';
            out += lines.join(u'\n');
            out += u'\n';
        });
}

// Generic single-token replacement: `match(p)` returns the end of the token at p or -1.
template<typename MatchFn>
bool replaceTokens(QStringView view, QString &out, QChar lead, MatchFn match, QStringView replacement)
{
    qsizetype copied = 0;
    qsizetype pos = 0;
    bool any = false;
    while (true) {
        const qsizetype p = view.indexOf(lead, pos);
        if (p < 0)
            break;
        const qsizetype end = match(p);
        if (end < 0) {
            pos = p + 1;
            continue;
        }
        if (!any)
            out.reserve(view.size());
        any = true;
        out.append(view.sliced(copied, p - copied));
        out.append(replacement);
        copied = end;
        pos = end;
    }
    if (!any)
        return false;
    out.append(view.sliced(copied));
    return true;
}

bool replaceBreaks(QStringView view, QString &out)
{
    return replaceTokens(
        view, out, u'<',
        [&](qsizetype p) -> qsizetype {
            if (!startsAt(view, p + 1, QLatin1StringView("br")))
                return -1;
            qsizetype i = p + 3;
            while (i < view.size() && view[i].isSpace())
                ++i;
            if (i < view.size() && view[i] == u'/')
                ++i;
            return (i < view.size() && view[i] == u'>') ? i + 1 : -1;
        },
        u"\n");
}

bool replaceParagraphs(QStringView view, QString &out)
{
    CachedSearch gt = gtSearch(view);
    LiteralCloser close(view, {QStringLiteral("</p>")}, Qt::CaseInsensitive);
    return replacePairs(
        view, out, u'<', 0,
        [&](qsizetype p) { return tagOpenEnd(view, p, QLatin1StringView("p"), gt, false); }, close,
        [](QString &out, QStringView inner) {
            out += inner;
            out += u'\n';
        });
}

// "<[^>]+>" -> "".
bool removeTags(QStringView view, QString &out)
{
    CachedSearch gt = gtSearch(view);
    return replaceTokens(
        view, out, u'<',
        [&](qsizetype p) -> qsizetype {
            const qsizetype q = gt.find(p + 1);
            return q > p + 1 ? q + 1 : -1;
        },
        QStringView());
}

// "\n{3,}" -> "\n\n", then trim.
QString collapseBlankLines(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (QChar c : text) {
        if (c == u'\n') {
            if (++run <= 2)
                out += c;
        } else {
            run = 0;
            out += c;
        }
    }
    return std::move(out).trimmed();
}

// Names of _htmlTagRe: "</?(span|font|big|h[1-6]|b|strong|i|em|u|s|del|strike|p|br)\b[^>]*>".
bool isFormattingTagName(QStringView name)
{
    static const QStringList names{
        QStringLiteral("span"), QStringLiteral("font"), QStringLiteral("big"),    QStringLiteral("h1"),
        QStringLiteral("h2"),   QStringLiteral("h3"),   QStringLiteral("h4"),     QStringLiteral("h5"),
        QStringLiteral("h6"),   QStringLiteral("b"),    QStringLiteral("strong"), QStringLiteral("i"),
        QStringLiteral("em"),   QStringLiteral("u"),    QStringLiteral("s"),      QStringLiteral("del"),
        QStringLiteral("strike"), QStringLiteral("p"),  QStringLiteral("br"),
    };
    for (const QString &n : names) {
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool hasFormattingTag(QStringView t)
{
    CachedSearch gt = gtSearch(t);
    for (qsizetype p = t.indexOf(u'<'); p >= 0; p = t.indexOf(u'<', p + 1)) {
        qsizetype i = p + 1;
        if (i < t.size() && t[i] == u'/')
            ++i;
        const qsizetype nameStart = i;
        while (i < t.size() && isWordChar(t[i]))
            ++i;
        if (i == nameStart || !isFormattingTagName(t.sliced(nameStart, i - nameStart)))
            continue;
        if (gt.find(i) < 0)
            return false;
        return true;
    }
    return false;
}

// Whether "MM([\s\S]+?)MM" matches anywhere.
bool hasDoubleMarker(QStringView t, QLatin1StringView marker)
{
    const qsizetype p = t.indexOf(marker);
    return p >= 0 && t.indexOf(marker, p + 3) >= 0;
}

} // namespace

QString TextFormatUtils::markdownToHtml(const QString &text)
{
    // Escape the user's text, keeping the span tags aside behind a placeholder.
    const QStringView view(text);
    QStringList spanTags;
    QString html;
    html.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (c == u'<') {
            const qsizetype end = spanFormEnd(view, i);
            if (end > 0) {
                spanTags << view.sliced(i, end - i).toString();
                html += QChar(kSpanPlaceholder);
                i = end - 1;
                continue;
            }
            html += QLatin1StringView("&lt;");
        } else if (c == u'>') {
            html += QLatin1StringView("&gt;");
        } else if (c == u'&') {
            html += QLatin1StringView("&amp;");
        } else if (c == kSpanPlaceholder) {
            html += QLatin1StringView("&#57344;");
        } else {
            html += c;
        }
    }

    WorkText w{std::move(html), {}};
    w.run([](QStringView in, QString &out) {
        return replaceDoubleMarker(in, out, QLatin1StringView("~~"), QLatin1StringView("<s>"), QLatin1StringView("</s>"));
    });
    w.run([](QStringView in, QString &out) {
        return replaceDoubleMarker(in, out, QLatin1StringView("**"), QLatin1StringView("<b>"), QLatin1StringView("</b>"));
    });
    w.run([](QStringView in, QString &out) {
        return replaceDoubleMarker(in, out, QLatin1StringView("__"), QLatin1StringView("<u>"), QLatin1StringView("</u>"));
    });
    w.run(replaceItalic);
    w.text.replace(u'\n', QLatin1StringView("<br>"));

    if (spanTags.isEmpty())
        return w.text;
    QString out;
    out.reserve(w.text.size() + spanTags.size() * 32);
    qsizetype next = 0;
    for (QChar c : std::as_const(w.text)) {
        if (c == kSpanPlaceholder && next < spanTags.size())
            out += spanTags.at(next++);
        else
            out += c;
    }
    return out;
}

QString TextFormatUtils::htmlToMarkdown(const QString &html)
{
    WorkText w{html, {}};
    preprocessHtmlStyles(w);
    w.run(fragmentWithLineFeeds);

    QStringList styles;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!w.run([&](QStringView in, QString &out) { return protectSpansPass(in, out, styles); }))
            break;
    }

    w.run([](QStringView in, QString &out) {
        return replaceSimpleTags(in, out, {QLatin1StringView("<strong>"), QLatin1StringView("<b>")},
                                 {QStringLiteral("</strong>"), QStringLiteral("</b>")}, QLatin1StringView("**"));
    });
    w.run([](QStringView in, QString &out) {
        return replaceSimpleTags(in, out, {QLatin1StringView("<em>"), QLatin1StringView("<i>")},
                                 {QStringLiteral("</em>"), QStringLiteral("</i>")}, QLatin1StringView("*"));
    });
    w.run([](QStringView in, QString &out) {
        return replaceSimpleTags(in, out, {QLatin1StringView("<u>")}, {QStringLiteral("</u>")},
                                 QLatin1StringView("__"));
    });
    w.run([](QStringView in, QString &out) {
        return replaceSimpleTags(
            in, out, {QLatin1StringView("<s>"), QLatin1StringView("<del>"), QLatin1StringView("<strike>")},
            {QStringLiteral("</s>"), QStringLiteral("</del>"), QStringLiteral("</strike>")}, QLatin1StringView("~~"));
    });
    w.run([](QStringView in, QString &out) { return replaceLists(in, out, QLatin1StringView("ol"), true); });
    w.run([](QStringView in, QString &out) { return replaceLists(in, out, QLatin1StringView("ul"), false); });
    w.run([](QStringView in, QString &out) {
        return replaceListItems(in, out, [] { return QStringLiteral("* "); });
    });
    w.run(replaceBreaks);
    w.run(replaceParagraphs);
    w.run(removeTags);

    // Character references are decoded before the spans come back, so that a kept style value
    // (which may hold "&quot;" around a font name) stays valid inside its attribute.
    w.run([](QStringView in, QString &out) { return decodeHtmlEntities(in, out); });
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!w.run([&](QStringView in, QString &out) { return restoreSpansPass(in, out, styles); }))
            break;
    }
    return collapseBlankLines(w.text);
}

QString TextFormatUtils::withoutCode(const QString &html)
{
    const QStringView view(html);
    QString out;
    out.reserve(html.size());
    qsizetype from = 0; // the start of the text not yet copied
    qsizetype i = view.indexOf(u'<');
    while (i >= 0) {
        qsizetype name = i + 1;
        while (name < view.size() && view[name].isSpace())
            ++name;
        qsizetype resume = -1;
        for (const QLatin1StringView code : {QLatin1StringView("script"), QLatin1StringView("style")}) {
            const qsizetype after = name + code.size();
            if (!view.mid(name, code.size()).startsWith(code, Qt::CaseInsensitive))
                continue;
            if (after < view.size() && !view[after].isSpace() && view[after] != u'>' && view[after] != u'/')
                continue; // a longer name ("<scripts>")
            const qsizetype close = view.indexOf(QString(QLatin1StringView("</") + code), after, Qt::CaseInsensitive);
            const qsizetype end = close < 0 ? -1 : view.indexOf(u'>', close);
            resume = end < 0 ? view.size() : end + 1;
            break;
        }
        if (resume < 0) {
            i = view.indexOf(u'<', i + 1);
            continue;
        }
        out += view.sliced(from, i - from);
        from = resume;
        i = resume < view.size() ? view.indexOf(u'<', resume) : -1;
    }
    out += view.sliced(from);
    return out;
}

QString TextFormatUtils::withoutZeroWidth(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200B || u == 0x200C || u == 0x2060 || u == 0xFEFF;
    });
    return text;
}

QString TextFormatUtils::htmlCopyText(const QString &html)
{
    return withoutZeroWidth(htmlToMarkdown(withoutCode(html)));
}

QList<TextFormatUtils::MarkerPair> TextFormatUtils::markerPairs(const QString &text)
{
    // The conversion looks for markers with every span tag set aside behind one placeholder, so that
    // "**" inside a tag's style pairs with nothing: scan the same text, and map its places back.
    QString setAside;
    setAside.reserve(text.size());
    QList<qsizetype> origin; // where each character of setAside is in text
    origin.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype tagEnd = text[i] == u'<' ? spanFormEnd(text, i) : -1;
        setAside += tagEnd > 0 ? QChar(kSpanPlaceholder) : text[i];
        origin.append(i);
        if (tagEnd > 0)
            i = tagEnd - 1;
    }
    origin.append(text.size());

    const QStringView view(setAside);
    QList<MarkerPair> pairs;
    QString scratch;
    auto recorder = [&](Marker kind, qsizetype markerLength) {
        return [&pairs, &scratch, &origin, view, kind, markerLength](QString &, QStringView inner) {
            const qsizetype start = inner.data() - view.data();
            const qsizetype end = start + inner.size();
            pairs.append(MarkerPair{kind, origin[start - markerLength], origin[start], origin[end],
                                    origin[end] + markerLength});
            scratch.clear();
        };
    };
    scanDoubleMarker(view, scratch, QLatin1StringView("**"), recorder(Marker::Bold, 2));
    scratch.clear();
    scanDoubleMarker(view, scratch, QLatin1StringView("__"), recorder(Marker::Underline, 2));
    scratch.clear();
    scanItalic(view, scratch, recorder(Marker::Italic, 1));
    scratch.clear();
    scanDoubleMarker(view, scratch, QLatin1StringView("~~"), recorder(Marker::Strike, 2));
    return pairs;
}

bool TextFormatUtils::hasMarkdown(const QString &text)
{
    const QStringView view(text);
    if (hasDoubleMarker(view, QLatin1StringView("**")) || hasDoubleMarker(view, QLatin1StringView("__"))
        || hasDoubleMarker(view, QLatin1StringView("~~")))
        return true;
    // Two asterisks that each stand alone make an italic run.
    const qsizetype first = findLoneStar(view, 0);
    if (first >= 0 && findLoneStar(view, first + 1) >= 0)
        return true;
    return hasFormattingTag(view);
}

} // namespace kv
