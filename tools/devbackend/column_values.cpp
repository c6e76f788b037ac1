#include "column_values.h"

#include "iso_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kv::devbackend {

namespace {
PgError invalidInput(const QString &typeName, const QString &text)
{
    return PgError::make(400, QStringLiteral("22P02"),
                         QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(typeName, text));
}

QString pgName(const QString &type)
{
    if (type == QLatin1String("int"))
        return QStringLiteral("integer");
    if (type == QLatin1String("bigint"))
        return QStringLiteral("bigint");
    if (type == QLatin1String("float"))
        return QStringLiteral("double precision");
    if (type == QLatin1String("bool"))
        return QStringLiteral("boolean");
    if (type == QLatin1String("timestamptz"))
        return QStringLiteral("timestamp with time zone");
    return type;
}

MaybeError coerceScalarText(const QString &type, const QString &text, QJsonValue &out)
{
    if (type == QLatin1String("uuid")) {
        static const QRegularExpression re(QStringLiteral(
            "^\\{?[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}\\}?$"));
        if (!re.match(text).hasMatch())
            return invalidInput(QStringLiteral("uuid"), text);
        QString hex = text.toLower();
        hex.remove(QLatin1Char('-')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        out = QString(hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
              + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20));
        return std::nullopt;
    }
    if (type == QLatin1String("int") || type == QLatin1String("bigint")) {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (!ok)
            return invalidInput(pgName(type), text);
        out = double(v);
        return std::nullopt;
    }
    if (type == QLatin1String("float") || type == QLatin1String("numeric")) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return invalidInput(pgName(type), text);
        out = v;
        return std::nullopt;
    }
    if (type == QLatin1String("bool")) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("yes") || t == QLatin1String("on") || t == QLatin1String("1"))
            out = true;
        else if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("no") || t == QLatin1String("off") || t == QLatin1String("0"))
            out = false;
        else
            return invalidInput(QStringLiteral("boolean"), text);
        return std::nullopt;
    }
    if (type == QLatin1String("timestamptz")) {
        const auto micros = parseTimestamp(text);
        if (!micros)
            return PgError::make(400, QStringLiteral("22007"),
                                 QStringLiteral("invalid input syntax for type timestamp with time zone: \"%1\"").arg(text));
        out = formatTimestamp(*micros);
        return std::nullopt;
    }
    if (type == QLatin1String("date")) {
        static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (!re.match(text).hasMatch())
            return PgError::make(400, QStringLiteral("22007"),
                                 QStringLiteral("invalid input syntax for type date: \"%1\"").arg(text));
        out = text;
        return std::nullopt;
    }
    if (type == QLatin1String("jsonb")) {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &err);
        if (err.error != QJsonParseError::NoError || doc.array().size() != 1)
            return invalidInput(QStringLiteral("json"), text);
        out = doc.array().at(0);
        return std::nullopt;
    }
    out = text;
    return std::nullopt;
}
} // namespace

QString valueAsText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

std::optional<QStringList> parseArrayLiteral(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('{')) || !t.endsWith(QLatin1Char('}')))
        return std::nullopt;
    QStringList items;
    const QString body = t.mid(1, t.size() - 2);
    if (body.trimmed().isEmpty())
        return items;
    QString cur;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < body.size())
                cur += body[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            items << (wasQuoted ? cur : cur.trimmed());
            cur.clear();
            wasQuoted = false;
        } else {
            cur += c;
        }
    }
    if (quoted)
        return std::nullopt;
    items << (wasQuoted ? cur : cur.trimmed());
    return items;
}

MaybeError coerceValue(const ColumnDef &column, QJsonValue &value)
{
    if (value.isNull() || value.isUndefined()) {
        value = QJsonValue::Null;
        return std::nullopt;
    }
    if (column.type == QLatin1String("jsonb"))
        return std::nullopt;
    if (column.isArray()) {
        QJsonArray in;
        if (value.isArray()) {
            in = value.toArray();
        } else if (value.isString()) {
            const auto items = parseArrayLiteral(value.toString());
            if (!items)
                return PgError::make(400, QStringLiteral("22P02"),
                                     QStringLiteral("malformed array literal: \"%1\"").arg(value.toString()));
            for (const auto &s : *items)
                in.append(s);
        } else {
            return PgError::make(400, QStringLiteral("22P02"),
                                 QStringLiteral("malformed array literal: \"%1\"").arg(valueAsText(value)));
        }
        QJsonArray out;
        ColumnDef element = column;
        element.type = column.elementType();
        for (QJsonValue e : in) {
            if (auto err = coerceValue(element, e))
                return err;
            out.append(e);
        }
        value = out;
        return std::nullopt;
    }
    if (value.isString())
        return coerceScalarText(column.type, value.toString(), value);
    if (column.type == QLatin1String("text"))
        return coerceScalarText(column.type, valueAsText(value), value);
    if (value.isDouble() && (column.type == QLatin1String("int") || column.type == QLatin1String("bigint"))) {
        const double d = value.toDouble();
        if (d != double(qint64(d)))
            return invalidInput(pgName(column.type), valueAsText(value));
        return std::nullopt;
    }
    if (value.isDouble() && (column.type == QLatin1String("float") || column.type == QLatin1String("numeric")))
        return std::nullopt;
    if (value.isBool() && column.type == QLatin1String("bool"))
        return std::nullopt;
    return invalidInput(pgName(column.type), valueAsText(value));
}

MaybeError coerceText(const ColumnDef &column, const QString &text, QJsonValue &value)
{
    if (column.isArray()) {
        value = text;
        return coerceValue(column, value);
    }
    return coerceScalarText(column.type, text, value);
}

std::optional<int> compareValues(const ColumnDef &column, const QJsonValue &a, const QJsonValue &b)
{
    if (a.isNull() || b.isNull() || a.isUndefined() || b.isUndefined())
        return std::nullopt;
    if (column.type == QLatin1String("timestamptz")) {
        const auto x = parseTimestamp(a.toString()), y = parseTimestamp(b.toString());
        if (!x || !y)
            return std::nullopt;
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    if (a.isDouble() && b.isDouble())
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    if (a.isBool() && b.isBool())
        return int(a.toBool()) - int(b.toBool());
    if (a.isString() && b.isString()) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if ((a.isArray() || a.isObject()) && a == b)
        return 0;
    if (a.type() == b.type())
        return valueAsText(a) == valueAsText(b) ? std::optional<int>(0) : std::optional<int>(valueAsText(a) < valueAsText(b) ? -1 : 1);
    return std::nullopt;
}

bool jsonContains(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject ao = a.toObject(), bo = b.toObject();
        for (auto it = bo.begin(); it != bo.end(); ++it)
            if (!ao.contains(it.key()) || !jsonContains(ao.value(it.key()), it.value()))
                return false;
        return true;
    }
    if (a.isArray()) {
        const QJsonArray aa = a.toArray();
        const QJsonArray ba = b.isArray() ? b.toArray() : QJsonArray{b};
        for (const auto &be : ba) {
            bool found = false;
            for (const auto &ae : aa)
                if (jsonContains(ae, be)) {
                    found = true;
                    break;
                }
            if (!found)
                return false;
        }
        return true;
    }
    return a == b;
}

} // namespace kv::devbackend
