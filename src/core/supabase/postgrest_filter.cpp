/*
 * Turns columns, operators and operand values into the decoded text of PostgREST filters. Operands
 * pass through a quoting check before they are joined with commas, so a comma or bracket inside a
 * value stays part of that value. A condition keeps its column prefix apart from the rest until
 * its text is asked for, and a group is built from the finished texts of its members, so groups
 * nest.
 */
#include "supabase/postgrest_filter.h"

#include <QStringList>

namespace kv::supabase {

namespace {
QString quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : value) {
        // The escape goes in front of the character: a"b becomes "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

bool needsQuotes(const QString &value, QStringView reserved)
{
    // Without quotes an empty operand would leave nothing between two commas.
    if (value.isEmpty())
        return true;
    for (QChar c : value) {
        if (c.isSpace() || c.category() == QChar::Other_Control || reserved.contains(c))
            return true;
    }
    return false;
}

QString group(const QString &name, const QList<Condition> &conditions)
{
    QStringList parts;
    for (const Condition &c : conditions)
        parts << c.text();
    return name + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

QString isText(IsValue v)
{
    switch (v) {
    case IsValue::Null: return QStringLiteral("null");
    case IsValue::True: return QStringLiteral("true");
    case IsValue::False: return QStringLiteral("false");
    case IsValue::Unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("null");
}

QString quotePostgrestMember(const QString &value)
{
    // Inside or(…) / and(…) PostgREST reads a value from "{" to the next "}" as one array, commas
    // and all: braces are quoted too.
    return needsQuotes(value, u",.:(){}\"\\") ? quoted(value) : value;
}

QString quoteArrayMember(const QString &value)
{
    // A bare null in an array literal means SQL NULL in any letter case, so the word is quoted to
    // stay text.
    if (needsQuotes(value, u",.:(){}\"\\") || value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return quoted(value);
    return value;
}

QString postgrestList(const QList<FilterValue> &values)
{
    QStringList parts;
    for (const FilterValue &v : values)
        parts << quotePostgrestMember(v.text());
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString postgrestArray(const QList<FilterValue> &values)
{
    QStringList parts;
    for (const FilterValue &v : values)
        parts << quoteArrayMember(v.text());
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

Condition Condition::op(const QString &column, const QString &op, const FilterValue &value)
{
    return Condition(column + QLatin1Char('.'), op + QLatin1Char('.') + quotePostgrestMember(value.text()));
}

Condition Condition::is(const QString &column, IsValue value)
{
    return Condition(column + QLatin1Char('.'), QStringLiteral("is.") + isText(value));
}

Condition Condition::in(const QString &column, const QList<FilterValue> &values)
{
    return Condition(column + QLatin1Char('.'), QStringLiteral("in.") + postgrestList(values));
}

// Quoting happens twice: the values a,b and c give {"a,b",c}, and the tail becomes
// cs."{\"a,b\",c}".
Condition Condition::contains(const QString &column, const QList<FilterValue> &values)
{
    // The array literal sits inside the logic tree, so it is quoted as one member as well.
    return Condition(column + QLatin1Char('.'), QStringLiteral("cs.") + quoted(postgrestArray(values)));
}

Condition Condition::anyOf(const QList<Condition> &conditions)
{
    return Condition({}, group(QStringLiteral("or"), conditions));
}

Condition Condition::allOf(const QList<Condition> &conditions)
{
    return Condition({}, group(QStringLiteral("and"), conditions));
}

Condition Condition::negated() const
{
    // The prefix goes between head and tail: status.eq.done becomes status.not.eq.done. A group
    // has an empty head, so it becomes not.or(…).
    return Condition(m_head, QStringLiteral("not.") + m_tail);
}

} // namespace kv::supabase
