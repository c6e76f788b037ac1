#include "text_bounds.h"

#include "rpc_procedures.h"
#include "table_store.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace kv::devbackend {

MaybeError textTooLong(const QString &what, const QJsonValue &value, qsizetype max)
{
    if (!value.isString() || value.toString().size() <= max)
        return std::nullopt;
    return PgError::make(400, QStringLiteral("22001"),
                         QStringLiteral("value too long for type character varying(%1)").arg(max),
                         QStringLiteral("%1 has %2 characters").arg(what).arg(value.toString().size()));
}

bool isAllowedAvatarUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(parsed.host());
    return parsed.scheme() == QLatin1String("http") && (parsed.host() == QLatin1String("localhost") || host.isLoopback());
}

void installTextBounds(TableStore &store)
{
    // A group's texts, whether a procedure or a group admin writes them.
    store.addBeforeTrigger(QStringLiteral("groups"),
                           [](TableStore &, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                               if (op == QLatin1String("DELETE"))
                                   return std::nullopt;
                               if (auto err = textTooLong(QStringLiteral("name"), row.value(QStringLiteral("name")), kMaxNameChars))
                                   return err;
                               if (auto err = textTooLong(QStringLiteral("description"), row.value(QStringLiteral("description")),
                                                          kMaxTextChars))
                                   return err;
                               return textTooLong(QStringLiteral("avatar_url"), row.value(QStringLiteral("avatar_url")), kMaxUrlChars);
                           });
    // Each option of a poll, as its creator writes them or poll_add_option adds one.
    store.addBeforeTrigger(QStringLiteral("polls"),
                           [](TableStore &, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                               if (op == QLatin1String("DELETE"))
                                   return std::nullopt;
                               for (const QJsonValue &option : row.value(QStringLiteral("options")).toArray()) {
                                   const QJsonValue text = option.isObject() ? option.toObject().value(QStringLiteral("text")) : option;
                                   if (auto err = textTooLong(QStringLiteral("poll option"), text, kMaxNameChars))
                                       return err;
                               }
                               return std::nullopt;
                           });
}

} // namespace kv::devbackend
