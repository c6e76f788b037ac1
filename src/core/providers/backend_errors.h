#pragma once

#include "utils/result.h"

#include <QString>

namespace kv {

// The failure of a read or write asked for before the backend client exists.
inline Error noBackendError()
{
    return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
}

// The backend refuses a value that cannot be an id of the column ("22P02"): such an id names no row.
inline bool isNotAnIdError(const Error &e)
{
    return e.code == QLatin1String("22P02");
}

} // namespace kv
