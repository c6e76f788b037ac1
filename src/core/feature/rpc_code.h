#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// Calls a procedure that answers an object with a text `code` and returns that code: "error" when the
// call fails, when no backend client exists, or when the answer has no text `code`. Failures are logged
// under `logPrefix` with the procedure's name, never with its arguments.
QCoro::Task<QString> callForCode(QString procedure, QJsonObject params, QString logPrefix);

} // namespace kv
