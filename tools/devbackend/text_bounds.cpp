/*
 * Limits the length of texts and the form of profile picture addresses by registering before
 * triggers on the table store. Each trigger looks at the row about to be written and returns
 * either nothing or an error with a PostgreSQL code; deletes pass. Plain columns go through
 * boundTexts, while poll options and activity metadata have triggers of their own because their
 * text sits inside JSON. All length checks end in textTooLong, which, like isAllowedAvatarUrl, is
 * also open to callers outside.
 */
#include "text_bounds.h"

#include "rpc_procedures.h"
#include "table_store.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace kv::devbackend {

// A value that is no string, such as null or a missing column, passes, and so does a text of
// exactly `max`. The size is QString's count of UTF-16 units, so an emoji outside the basic plane
// counts as two.
MaybeError textTooLong(const QString &what, const QJsonValue &value, qsizetype max)
{
    if (!value.isString() || value.toString().size() <= max)
        return std::nullopt;
    return PgError::make(400, QStringLiteral("22001"),
                         QStringLiteral("value too long for type character varying(%1)").arg(max),
                         QStringLiteral("%1 has %2 characters").arg(what).arg(value.toString().size()));
}

// Strict parsing refuses malformed addresses, and the host test refuses relative ones. A user name
// or password in the address is refused even with https. QUrl gives scheme and host in lower case,
// so the comparisons hold for any spelling.
bool isAllowedAvatarUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    // A host name that is no IP address leaves this null, which is not a loopback address; that is
    // why localhost is compared by name. Plain http to another machine in the local network is
    // refused.
    const QHostAddress host(parsed.host());
    return parsed.scheme() == QLatin1String("http") && (parsed.host() == QLatin1String("localhost") || host.isLoopback());
}

namespace {

// Keeps the pointer, not a copy of the name. The triggers hold on to their bounds, so the name
// must be a string literal or live as long as they do.
struct Bound
{
    const char *column;
    qsizetype max;
};

// Bounds the texts of `columns` of a table's rows, whoever writes them (a procedure, a member, a trigger).
void boundTexts(TableStore &store, const QString &table, QList<Bound> columns)
{
    // Captures the list by value, because the trigger runs after boundTexts has returned.
    store.addBeforeTrigger(table, [columns](TableStore &, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
        if (op == QLatin1String("DELETE"))
            return std::nullopt;
        for (const Bound &b : columns) {
            const QString column = QString::fromLatin1(b.column);
            // The first column over its limit decides the error; those after it are not looked at.
            if (auto err = textTooLong(column, row.value(column), b.max))
                return err;
        }
        return std::nullopt;
    });
}

// Builds the constraint's name from table and column: profiles and avatar_url give
// profiles_avatar_url_check.
MaybeError checkViolation(const QString &table, const QString &column)
{
    return PgError::make(400, QStringLiteral("23514"),
                         QStringLiteral("new row for relation \"%1\" violates check constraint \"%1_%2_check\"").arg(table, column));
}

} // namespace

void installTextBounds(TableStore &store)
{
    // A group's texts, whether a procedure or a group admin writes them.
    boundTexts(store, QStringLiteral("groups"), {{"name", kMaxNameChars}, {"description", kMaxTextChars}, {"avatar_url", kMaxUrlChars}});
    // Each option of a poll, as its creator writes them or poll_add_option adds one.
    store.addBeforeTrigger(QStringLiteral("polls"),
                           [](TableStore &, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                               if (op == QLatin1String("DELETE"))
                                   return std::nullopt;
                               // Options that are no array read as an empty one and pass.
                               for (const QJsonValue &option : row.value(QStringLiteral("options")).toArray()) {
                                   // An option is either a bare text or an object with the text
                                   // under "text"; both forms get the same limit.
                                   const QJsonValue text = option.isObject() ? option.toObject().value(QStringLiteral("text")) : option;
                                   if (auto err = textTooLong(QStringLiteral("poll option"), text, kMaxNameChars))
                                       return err;
                               }
                               return std::nullopt;
                           });
    boundTexts(store, QStringLiteral("profiles"), {{"display_name", kMaxNameChars}, {"avatar_url", kMaxUrlChars}});
    // A profile picture, as a group's: https, or http on this machine; none at all is fine.
    store.addBeforeTrigger(QStringLiteral("profiles"),
                           [](TableStore &, const QString &op, QJsonObject &row, const QJsonObject &old) -> MaybeError {
                               const QJsonValue url = row.value(QStringLiteral("avatar_url"));
                               // An unchanged address passes without a test, so a profile holding
                               // one that would be refused today can still have its other columns
                               // edited.
                               if (op == QLatin1String("DELETE") || url == old.value(QStringLiteral("avatar_url")) || url.isNull()
                                   || url.isUndefined() || url.toString().isEmpty() || isAllowedAvatarUrl(url.toString()))
                                   return std::nullopt;
                               return checkViolation(QStringLiteral("profiles"), QStringLiteral("avatar_url"));
                           });
    boundTexts(store, QStringLiteral("chat_tags"), {{"name", kMaxTagNameChars}});
    boundTexts(store, QStringLiteral("message_reactions"), {{"emoji", kMaxEmojiChars}});
    boundTexts(store, QStringLiteral("tasks"), {{"title", kMaxNameChars}, {"description", kMaxBodyChars}});
    boundTexts(store, QStringLiteral("task_checklist"), {{"title", kMaxNameChars}, {"description", kMaxBodyChars}});
    boundTexts(store, QStringLiteral("task_comments"), {{"content", kMaxBodyChars}, {"image_url", kMaxBodyChars}});
    boundTexts(store, QStringLiteral("task_activity_log"), {{"action", kMaxNameChars}, {"detail", kMaxTextChars}});
    // An activity entry's details, taken as their JSON text.
    store.addBeforeTrigger(QStringLiteral("task_activity_log"),
                           [](TableStore &, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                               const QJsonValue meta = row.value(QStringLiteral("metadata"));
                               if (op == QLatin1String("DELETE"))
                                   return std::nullopt;
                               // A QJsonDocument holds only an object or an array, so other values
                               // are dealt with first: a string is measured as it is, while
                               // numbers, booleans and null pass.
                               if (!meta.isObject() && !meta.isArray())
                                   return textTooLong(QStringLiteral("metadata"), meta, kMaxTextChars);
                               const QJsonDocument doc = meta.isObject() ? QJsonDocument(meta.toObject()) : QJsonDocument(meta.toArray());
                               // The compact form has no added whitespace, so {"a":1} counts as 7.
                               // Decoding the UTF-8 first makes the limit count characters as for
                               // the other texts, not bytes.
                               return textTooLong(QStringLiteral("metadata"), QString::fromUtf8(doc.toJson(QJsonDocument::Compact)),
                                                  kMaxTextChars);
                           });
}

} // namespace kv::devbackend
