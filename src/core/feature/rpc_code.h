#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The one rule that turns a procedure's answer into a result code: the text under `code` when the answer
// is an object holding one, "error" for anything else (no object, no `code`, a number, a boolean, null).
QString answerCode(const QJsonValue &answer);

// A procedure's answer read by that rule, with the answer itself for the operation's own keys (an id);
// a failed call gives "error" and an undefined answer.
struct RpcAnswer
{
    QString code;
    QJsonValue answer;
};
QCoro::Task<RpcAnswer> callForAnswer(QString procedure, QJsonObject params, QString logPrefix);

// Calls a procedure that answers an object with a text `code` and returns that code: "error" when the
// call fails, when no backend client exists, or when the answer has no text `code`. Failures are logged
// under `logPrefix` with the procedure's name, never with its arguments.
QCoro::Task<QString> callForCode(QString procedure, QJsonObject params, QString logPrefix);

} // namespace kv
