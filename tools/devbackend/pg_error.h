#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kv::devbackend {

// An error as PostgREST reports it: HTTP status plus {code, message, details, hint}.
struct PgError
{
    int status = 400;
    QString code;
    QString message;
    QJsonValue details = QJsonValue::Null;
    QJsonValue hint = QJsonValue::Null;

    QJsonObject toJson() const
    {
        return QJsonObject{{QStringLiteral("code"), code},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("details"), details},
                           {QStringLiteral("hint"), hint}};
    }

    static PgError make(int status, const QString &code, const QString &message,
                        const QJsonValue &details = QJsonValue::Null, const QJsonValue &hint = QJsonValue::Null)
    {
        return PgError{status, code, message, details, hint};
    }
};

using MaybeError = std::optional<PgError>;

} // namespace kv::devbackend
