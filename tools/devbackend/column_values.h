#pragma once

#include "pg_error.h"
#include "schema.h"

#include <QJsonValue>

#include <optional>

namespace kv::devbackend {

// Turns a JSON value from a request into the stored form of the column's type (uuids lower-case,
// timestamps in Postgres' text form, arrays as JSON arrays). Null passes through.
MaybeError coerceValue(const ColumnDef &column, QJsonValue &value);

// Reads a filter operand (text) as a value of the column's type.
MaybeError coerceText(const ColumnDef &column, const QString &text, QJsonValue &value);

// Orders two stored non-null values of one column: <0, 0, >0; nullopt when they cannot be ordered.
std::optional<int> compareValues(const ColumnDef &column, const QJsonValue &a, const QJsonValue &b);

// Postgres' array literal: {a,b,"c d"}.
std::optional<QStringList> parseArrayLiteral(const QString &text);

// A value as text, the way Postgres casts it (for like/ilike and ::text).
QString valueAsText(const QJsonValue &value);

// jsonb containment (a @> b).
bool jsonContains(const QJsonValue &a, const QJsonValue &b);

} // namespace kv::devbackend
