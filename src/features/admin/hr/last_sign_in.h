#pragma once

#include "state/async_value.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>

namespace kv {

using LastSignIns = QHash<QString, QDateTime>; // user id → last sign-in, local time

// Reads the answer of "admin_last_sign_in": a list of {user_id, last_sign_in_at}. Rows without an id or
// with a time that does not parse are skipped; a later row for the same id wins. Anything but a list
// fails.
Result<LastSignIns> parseLastSignIns(const QJsonValue &answer);

// Every account's last sign-in, read once per run the first time the HR admin page shows.
extern const Provider<AsyncValue<LastSignIns>> lastSignInProvider;

} // namespace kv
