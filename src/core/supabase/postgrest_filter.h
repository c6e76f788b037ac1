#pragma once

#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>

#include <concepts>

namespace kv::supabase {

// A filter operand as PostgREST reads it: always text on the wire.
class FilterValue
{
public:
    FilterValue(const QString &text) : m_text(text) {}
    FilterValue(QStringView text) : m_text(text.toString()) {}
    FilterValue(QLatin1String text) : m_text(text) {}
    FilterValue(const char16_t *text) : m_text(QString::fromUtf16(text)) {}
    // UTF-8 text. Without it a plain string literal would silently become the bool `true`.
    FilterValue(const char *utf8) : m_text(QString::fromUtf8(utf8)) {}
    FilterValue(bool b) : m_text(b ? QStringLiteral("true") : QStringLiteral("false")) {}
    template<std::integral I>
        requires(!std::same_as<I, bool>)
    FilterValue(I n) : m_text(QString::number(n))
    {
    }
    // The shortest text that reads back as the same double ("0.1", not "0.10000000000000001"), so
    // that it also matches a numeric column.
    FilterValue(double d) : m_text(QString::number(d, 'g', QLocale::FloatingPointShortest)) {}

    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Filter operands from a list of texts or numbers (for in.(…) and the array operators).
template<typename T>
QList<FilterValue> filterValues(const QList<T> &items)
{
    QList<FilterValue> out;
    out.reserve(items.size());
    for (const T &item : items)
        out.append(FilterValue(item));
    return out;
}

// Operand of `is`.
enum class IsValue { Null, True, False, Unknown };
// Its text on the wire ("null", "true", "false", "unknown").
QString isText(IsValue v);

// A list member inside in.(…) or a value inside an or=(…) / and=(…) tree, double-quoted (with " and
// \ escaped) when it holds a character PostgREST reads as syntax, so it can never change the shape
// of the filter.
QString quotePostgrestMember(const QString &value);
// A member of a PostgreSQL array literal {…}, quoted the same way when needed.
QString quoteArrayMember(const QString &value);
// The decoded text of an in.(…) list.
QString postgrestList(const QList<FilterValue> &values);
// The decoded text of an array literal {…}.
QString postgrestArray(const QList<FilterValue> &values);

// One condition of a logic tree for or_() / and groups, e.g. Condition::eq("status", "done").
class Condition
{
public:
    static Condition op(const QString &column, const QString &op, const FilterValue &value);
    static Condition eq(const QString &column, const FilterValue &value) { return op(column, QStringLiteral("eq"), value); }
    static Condition neq(const QString &column, const FilterValue &value) { return op(column, QStringLiteral("neq"), value); }
    static Condition gt(const QString &column, const FilterValue &value) { return op(column, QStringLiteral("gt"), value); }
    static Condition gte(const QString &column, const FilterValue &value) { return op(column, QStringLiteral("gte"), value); }
    static Condition lt(const QString &column, const FilterValue &value) { return op(column, QStringLiteral("lt"), value); }
    static Condition lte(const QString &column, const FilterValue &value) { return op(column, QStringLiteral("lte"), value); }
    static Condition like(const QString &column, const FilterValue &pattern) { return op(column, QStringLiteral("like"), pattern); }
    static Condition ilike(const QString &column, const FilterValue &pattern) { return op(column, QStringLiteral("ilike"), pattern); }
    static Condition is(const QString &column, IsValue value);
    static Condition in(const QString &column, const QList<FilterValue> &values);
    static Condition contains(const QString &column, const QList<FilterValue> &values);
    static Condition anyOf(const QList<Condition> &conditions);  // or(…)
    static Condition allOf(const QList<Condition> &conditions);  // and(…)

    Condition negated() const;
    // The decoded PostgREST logic text, e.g. `status.eq."a,b"`.
    QString text() const { return m_head + m_tail; }

private:
    // A single filter is "column." + "op.value"; a group has no head. Negation goes in between.
    Condition(QString head, QString tail) : m_head(std::move(head)), m_tail(std::move(tail)) {}
    QString m_head;
    QString m_tail;
};

} // namespace kv::supabase
