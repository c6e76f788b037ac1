#pragma once

#include "models/json_fields.h"

namespace kv::json {

// As `optInt` (the one checked conversion of a JSON number to a 64-bit integer: a number beyond the
// range, 1e300 say, gives none like a mistyped value), for a field that must hold a whole number: a
// fraction gives none too.
inline std::optional<qint64> optWholeInt(const QJsonValue &v)
{
    const std::optional<qint64> i = optInt(v);
    if (!i || double(*i) != v.toDouble())
        return std::nullopt;
    return i;
}

} // namespace kv::json
