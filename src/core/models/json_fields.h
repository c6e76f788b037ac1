#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

// Lenient field readers shared by the records: a missing, null or mistyped value gives the caller's
// default and never an exception.
namespace kv::json {

inline std::optional<QString> optText(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

inline QString text(const QJsonValue &v, const QString &fallback = QString())
{
    return v.isString() ? v.toString() : fallback;
}

inline bool flag(const QJsonValue &v, bool fallback = false)
{
    return v.isBool() ? v.toBool() : fallback;
}

// Any finite JSON number truncated toward zero; none for anything else.
inline std::optional<qint64> optInt(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

inline std::optional<QJsonObject> optObject(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

// The text elements of a list, others dropped; empty for anything that is not a list.
inline QStringList textElements(const QJsonValue &v)
{
    QStringList out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue &e : a)
        if (e.isString())
            out.append(e.toString());
    return out;
}

inline QJsonValue optionalValue(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace kv::json
