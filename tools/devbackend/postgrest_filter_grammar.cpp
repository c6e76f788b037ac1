#include "postgrest_filter_grammar.h"

#include <utility>

namespace kv::devbackend {

namespace {

const QStringList kOperators{
    QStringLiteral("eq"),   QStringLiteral("neq"),    QStringLiteral("gt"),         QStringLiteral("gte"),
    QStringLiteral("lt"),   QStringLiteral("lte"),    QStringLiteral("like"),       QStringLiteral("ilike"),
    QStringLiteral("match"), QStringLiteral("imatch"), QStringLiteral("is"),        QStringLiteral("in"),
    QStringLiteral("cs"),   QStringLiteral("cd"),     QStringLiteral("ov"),         QStringLiteral("isdistinct"),
};

// Filter values and logic trees, read in one pass as the service's grammar reads them:
//   tree      = "(" element ("," element)* ")"
//   element   = ["not."] ("and" | "or") tree | field "." operation
//   operation = ["not."] ("in." list | op "." value)
//   list      = "(" item ("," item)* ")"        item  = quoted | text up to "," or ")"
// A top-level filter's value is the rest of the text as it stands; inside a tree a value is a double-quoted
// text (backslash escapes; it must end the value), an array literal "{...}" (commas and all), or the text up
// to the next "," or ")".
class FilterGrammar
{
public:
    explicit FilterGrammar(const QString &text) : m_text(text) {}

    // The value of an or= / and= parameter; `out` has its kind and negation already.
    MaybeError logicTree(Condition &out)
    {
        if (auto err = tree(out))
            return err;
        return atEnd() ? MaybeError() : fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 1)));
    }

    // A top-level "[not.]op.value" for `ref`.
    MaybeError filter(const ColumnRef &ref, Condition &out)
    {
        out.ref = ref;
        if (auto err = operation(out, false))
            return err;
        return atEnd() ? MaybeError() : failFilter(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 1)));
    }

private:
    MaybeError fail(const QString &why) const { return queryParseError(QStringLiteral("logic tree (%1)").arg(m_text), why); }
    MaybeError failFilter(const QString &why) const { return queryParseError(QStringLiteral("filter (%1)").arg(m_text), why); }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool startsWith(QLatin1String word) const { return QStringView(m_text).mid(m_pos).startsWith(word); }
    void spaces()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    MaybeError tree(Condition &out)
    {
        spaces();
        if (!take(QLatin1Char('(')))
            return fail(QStringLiteral("expecting \"(\""));
        if (m_depth == kMaxNesting)
            return fail(QStringLiteral("logic trees nested more than %1 deep").arg(kMaxNesting));
        ++m_depth;
        do {
            spaces();
            Condition child;
            if (auto err = element(child))
                return err;
            out.children << child;
            spaces();
        } while (take(QLatin1Char(',')));
        --m_depth;
        if (!take(QLatin1Char(')')))
            return fail(atEnd() ? QStringLiteral("unexpected end of input, expecting \")\"")
                                : QStringLiteral("unexpected \"%1\", expecting \",\" or \")\"").arg(peek()));
        spaces();
        return std::nullopt;
    }

    MaybeError element(Condition &out)
    {
        const qsizetype start = m_pos;
        const bool negate = startsWith(QLatin1String("not."));
        if (negate)
            m_pos += 4;
        for (const auto &[word, kind] : {std::pair{QLatin1String("and("), Condition::Kind::And},
                                         std::pair{QLatin1String("or("), Condition::Kind::Or}}) {
            if (startsWith(word)) {
                m_pos += word.size() - 1;
                out.kind = kind;
                out.negate = negate;
                return tree(out);
            }
        }
        m_pos = start;
        while (!atEnd() && peek() != QLatin1Char('.') && peek() != QLatin1Char(',') && peek() != QLatin1Char('(')
               && peek() != QLatin1Char(')'))
            ++m_pos;
        const QString field = m_text.mid(start, m_pos - start).trimmed();
        if (field.isEmpty() || !take(QLatin1Char('.')))
            return fail(QStringLiteral("expecting field.operator.value or a logic operator (and, or)"));
        out.ref = parseColumnRef(field);
        return operation(out, true);
    }

    MaybeError operation(Condition &out, bool inTree)
    {
        out.kind = Condition::Kind::Leaf;
        if (startsWith(QLatin1String("not."))) {
            out.negate = true;
            m_pos += 4;
        }
        const qsizetype dot = m_text.indexOf(QLatin1Char('.'), m_pos);
        const auto failed = [&](const QString &why) { return inTree ? fail(why) : failFilter(why); };
        if (dot < 0)
            return failed(QStringLiteral("unexpected end of input, expecting an operator and \".\""));
        out.op = m_text.mid(m_pos, dot - m_pos);
        if (!kOperators.contains(out.op))
            return failed(QStringLiteral("unknown operator \"%1\"").arg(out.op));
        m_pos = dot + 1;
        if (out.op == QLatin1String("in"))
            return list(out.list, failed);
        out.operand = inTree ? value() : m_text.mid(m_pos);
        if (!inTree)
            m_pos = m_text.size();
        if (out.op == QLatin1String("is")) {
            const QString v = out.operand.toLower();
            if (v != QLatin1String("null") && v != QLatin1String("true") && v != QLatin1String("false")
                && v != QLatin1String("unknown") && v != QLatin1String("not_null"))
                return failed(QStringLiteral("expecting null, true, false or unknown"));
        }
        return std::nullopt;
    }

    // A double-quoted text that ends where the value must end; none (and the position unmoved) otherwise.
    std::optional<QString> quoted()
    {
        if (peek() != QLatin1Char('"'))
            return std::nullopt;
        QString out;
        for (qsizetype i = m_pos + 1; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (c == QLatin1Char('\\') && i + 1 < m_text.size()) {
                out += m_text[++i];
            } else if (c == QLatin1Char('"')) {
                const QChar next = i + 1 < m_text.size() ? m_text[i + 1] : QChar();
                if (!next.isNull() && next != QLatin1Char(',') && next != QLatin1Char(')'))
                    return std::nullopt;
                m_pos = i + 1;
                return out;
            } else {
                out += c;
            }
        }
        return std::nullopt;
    }

    QString untilSeparator()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && peek() != QLatin1Char(',') && peek() != QLatin1Char(')'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QString value()
    {
        if (const auto q = quoted())
            return *q;
        if (peek() == QLatin1Char('{')) {
            for (qsizetype i = m_pos + 1; i < m_text.size() && m_text[i] != QLatin1Char('{'); ++i) {
                if (m_text[i] == QLatin1Char('}')) {
                    const QString literal = m_text.mid(m_pos, i + 1 - m_pos);
                    m_pos = i + 1;
                    return literal;
                }
            }
        }
        return untilSeparator();
    }

    template<typename Fail>
    MaybeError list(QStringList &out, const Fail &failed)
    {
        if (!take(QLatin1Char('(')))
            return failed(QStringLiteral("expecting a list \"(...)\""));
        spaces();
        do {
            const auto q = quoted();
            out << (q ? *q : untilSeparator());
        } while (take(QLatin1Char(',')));
        if (!take(QLatin1Char(')')))
            return failed(QStringLiteral("expecting a list \"(...)\""));
        spaces();
        if (out == QStringList{QString()}) // "()" is the empty list
            out.clear();
        return std::nullopt;
    }

    QString m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

PgError queryParseError(const QString &what, const QString &details)
{
    return PgError::make(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1\"").arg(what), details);
}

ColumnRef parseColumnRef(const QString &text)
{
    // "column", then keys each after "->" (or "->>", which reads the last key as text). One pass.
    ColumnRef ref;
    const QString rest = text.trimmed();
    const auto arrowAt = [&rest](qsizetype from) { return rest.indexOf(QStringLiteral("->"), from); };
    const auto arrowLength = [&rest](qsizetype at) { return at + 2 < rest.size() && rest[at + 2] == u'>' ? 3 : 2; };
    qsizetype at = arrowAt(0);
    if (at < 0) {
        ref.column = rest;
        return ref;
    }
    ref.column = rest.left(at);
    ref.jsonPath = JsonPath(rest);
    while (at >= 0) {
        const qsizetype length = arrowLength(at);
        const qsizetype start = at + length;
        const qsizetype next = arrowAt(start);
        ref.jsonPath.append(start, (next >= 0 ? next : rest.size()) - start);
        ref.jsonAsText = length == 3;
        at = next;
    }
    return ref;
}

MaybeError parseLogicTree(const QString &text, Condition &out)
{
    return FilterGrammar(text).logicTree(out);
}

MaybeError parseFilter(const ColumnRef &ref, const QString &text, Condition &out)
{
    return FilterGrammar(text).filter(ref, out);
}

} // namespace kv::devbackend
