/*
 * Turns the decoded query pairs of a request into a ParsedQuery. The select text goes through a
 * recursive-descent parser that keeps a single cursor into the text, while order, paging and
 * filter keys are split on dots into a resource path and a final part that picks the helper.
 * Repeated filters and order terms accumulate, whereas a repeated limit or offset overwrites the
 * earlier one. The first error stops the parse and is returned, with what was read before it still
 * in the output. No name is checked against the schema here; that is left to QueryEngine::resolve.
 */
#include "postgrest_filter_grammar.h"
#include "postgrest_query.h"

namespace kv::devbackend {

namespace {

// Select text parser.
class SelectParser
{
public:
    explicit SelectParser(const QString &text) : m_text(text) {}

    MaybeError parse(QList<SelectItem> &items)
    {
        // The list stops quietly at the first character it can't use, so the end check below is
        // what rejects leftovers: "id)" parses as "id" and then fails on ")".
        if (auto err = parseList(items))
            return err;
        skipSpaces();
        if (m_pos != m_text.size())
            return fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 1)));
        return std::nullopt;
    }

private:
    MaybeError fail(const QString &why) const
    {
        return queryParseError(QStringLiteral("select parameter (%1)").arg(m_text), why);
    }
    void skipSpaces()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips spaces before it looks, so after a true result m_pos stands exactly on c. Callers rely
    // on that when they step over it or look at the character after it.
    bool peek(QChar c)
    {
        skipSpaces();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    // Reads a name together with its JSON arrows, so "metadata->>kind" comes back whole for
    // parseColumnRef. A "-" that isn't followed by ">" ends the token. The result is empty when no
    // name starts here, and callers turn that into their own error.
    QString token()
    {
        skipSpaces();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('-') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('>')) {
                m_pos += 2;
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('>'))
                    ++m_pos;
                continue;
            }
            if (c.isLetterOrNumber() || c == QLatin1Char('_'))
                ++m_pos;
            else
                break;
        }
        return m_text.mid(start, m_pos - start);
    }
    MaybeError parseList(QList<SelectItem> &items)
    {
        // The increment in the condition steps over the comma just seen. Another item must follow
        // it, so "id," fails in parseItem instead of ending the list.
        do {
            SelectItem item;
            if (auto err = parseItem(item))
                return err;
            items << item;
        } while (peek(QLatin1Char(',')) && ++m_pos);
        return std::nullopt;
    }
    // Reads the parts in a fixed order: alias, name, cast, hints, then a child list. For
    // "author:profiles!inner(id)" the alias is "author", the name "profiles", inner is set and the
    // children hold "id". The opening parenthesis is what makes an item an embed rather than a
    // column.
    MaybeError parseItem(SelectItem &item)
    {
        if (peek(QLatin1Char('*'))) {
            ++m_pos;
            item.kind = SelectItem::Kind::Star;
            return std::nullopt;
        }
        QString first = token();
        if (first.isEmpty())
            return fail(QStringLiteral("expecting a column or resource name"));
        // One colon marks an alias, two mark a cast. In "id::text" the second colon makes this
        // test fail, so "id" stays the name and "text" is read as the cast below.
        if (peek(QLatin1Char(':')) && !(m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char(':'))) {
            ++m_pos;
            item.alias = first;
            first = token();
            if (first.isEmpty())
                return fail(QStringLiteral("expecting a name after \"%1:\"").arg(item.alias));
        }
        if (peek(QLatin1Char(':'))) {
            m_pos += 2;
            item.cast = token();
            if (item.cast.isEmpty())
                return fail(QStringLiteral("expecting a type after \"::\""));
        }
        while (peek(QLatin1Char('!'))) {
            ++m_pos;
            const QString hint = token();
            if (hint.isEmpty())
                return fail(QStringLiteral("expecting a hint after \"!\""));
            // "left" is accepted but stored nowhere, because an embed is a left join unless inner
            // is set.
            if (hint == QLatin1String("inner"))
                item.inner = true;
            else if (hint != QLatin1String("left"))
                item.hints << hint;
        }
        if (peek(QLatin1Char('('))) {
            ++m_pos;
            item.kind = SelectItem::Kind::Embed;
            item.name = first;
            // Empty parentheses are valid and leave children empty; parseList would reject them,
            // since it needs at least one item.
            if (peek(QLatin1Char(')'))) {
                ++m_pos;
                return std::nullopt;
            }
            // Bounds the recursion between parseList and parseItem, so a long run of nested
            // parentheses can't exhaust the stack.
            if (m_depth == kMaxNesting)
                return fail(QStringLiteral("embedded resources nested more than %1 deep").arg(kMaxNesting));
            ++m_depth;
            const MaybeError err = parseList(item.children);
            --m_depth;
            if (err)
                return err;
            if (!peek(QLatin1Char(')')))
                return fail(QStringLiteral("expecting \")\""));
            ++m_pos;
            return std::nullopt;
        }
        if (!item.hints.isEmpty() || item.inner)
            return fail(QStringLiteral("a hint needs an embedded resource"));
        item.kind = SelectItem::Kind::Column;
        item.ref = parseColumnRef(first);
        return std::nullopt;
    }

    QString m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// Splits "created_at.desc.nullslast" into the column and its modifiers, which may come in either
// order. When modifiers contradict each other, the last one wins. Terms are appended, so the order
// in the text is the sort priority.
MaybeError parseOrder(const QString &text, QList<OrderTerm> &out)
{
    for (const auto &part : text.split(QLatin1Char(','))) {
        const QStringList bits = part.trimmed().split(QLatin1Char('.'));
        OrderTerm term;
        term.ref = parseColumnRef(bits.value(0));
        if (term.ref.column.isEmpty())
            return queryParseError(QStringLiteral("order (%1)").arg(text), QStringLiteral("expecting a column"));
        for (qsizetype i = 1; i < bits.size(); ++i) {
            const QString b = bits[i];
            if (b == QLatin1String("asc"))
                term.desc = false;
            else if (b == QLatin1String("desc"))
                term.desc = true;
            else if (b == QLatin1String("nullsfirst"))
                term.nulls = 1;
            else if (b == QLatin1String("nullslast"))
                term.nulls = 2;
            else
                return queryParseError(QStringLiteral("order (%1)").arg(text), QStringLiteral("unexpected \"%1\"").arg(b));
        }
        out << term;
    }
    return std::nullopt;
}

// Text that is no integer, a value too large for 64 bits and a negative number all give an error,
// and out is then left unset or at its earlier value.
MaybeError parseCount(const QString &key, const QString &value, std::optional<qint64> &out)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok || n < 0)
        return queryParseError(QStringLiteral("%1 parameter (%2)").arg(key, value), QStringLiteral("expecting a non-negative integer"));
    out = n;
    return std::nullopt;
}

} // namespace

MaybeError parseQuery(const QList<QPair<QString, QString>> &params, ParsedQuery &out, const QStringList &skip)
{
    for (const auto &[key, value] : params) {
        if (skip.contains(key))
            continue;
        if (key == QLatin1String("select")) {
            // A blank select leaves the list empty, which stands for "*".
            if (value.trimmed().isEmpty())
                continue;
            SelectParser parser(value);
            if (auto err = parser.parse(out.select))
                return err;
            continue;
        }
        if (key == QLatin1String("on_conflict")) {
            out.onConflict = value;
            continue;
        }
        if (key == QLatin1String("columns")) {
            for (const auto &c : value.split(QLatin1Char(',')))
                out.columns << c.trimmed().remove(QLatin1Char('"'));
            continue;
        }
        // "path.key" addresses an embedded resource; the last part names the parameter or the column.
        QStringList parts = key.split(QLatin1Char('.'));
        // "not" just before "or" or "and" is taken out so that it doesn't become part of the path:
        // "profiles.not.or" gives path "profiles", last part "or" and a negated condition.
        bool negateLogic = false;
        if (parts.size() >= 2 && parts[parts.size() - 2] == QLatin1String("not")
            && (parts.last() == QLatin1String("or") || parts.last() == QLatin1String("and"))) {
            negateLogic = true;
            parts.removeAt(parts.size() - 2);
        }
        const QString last = parts.takeLast();
        const QString path = parts.join(QLatin1Char('.'));
        // Creates the entry on first use. With "a.b.limit" the path is "a.b"; with a plain "limit"
        // it is the empty string, the root resource.
        ResourceParams &res = out.resources[path];
        if (last == QLatin1String("order")) {
            if (auto err = parseOrder(value, res.order))
                return err;
        } else if (last == QLatin1String("limit")) {
            if (auto err = parseCount(last, value, res.limit))
                return err;
        } else if (last == QLatin1String("offset")) {
            if (auto err = parseCount(last, value, res.offset))
                return err;
        } else if (last == QLatin1String("or") || last == QLatin1String("and")) {
            Condition c;
            c.kind = last == QLatin1String("or") ? Condition::Kind::Or : Condition::Kind::And;
            c.negate = negateLogic;
            if (auto err = parseLogicTree(value, c))
                return err;
            res.filters << c;
        } else {
            // Whatever is not a reserved word counts as a column, and its operator sits in the
            // value. Two filters on one column, as in "age=gte.18" and "age=lt.65", are both kept.
            Condition c;
            const ColumnRef ref = parseColumnRef(last);
            if (ref.column.isEmpty())
                return queryParseError(QStringLiteral("filter (%1)").arg(key), QStringLiteral("expecting a column"));
            if (auto err = parseFilter(ref, value, c))
                return err;
            res.filters << c;
        }
    }
    return std::nullopt;
}


} // namespace kv::devbackend
