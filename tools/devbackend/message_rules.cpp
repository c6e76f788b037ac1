#include "rpc_procedures.h"

#include "table_store.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

const QString kMessages = QStringLiteral("messages");
const QString kPolls = QStringLiteral("polls");

QString optionText(const QJsonValue &option)
{
    return option.isObject() ? option.toObject().value(QStringLiteral("text")).toString() : option.toString();
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// `list` is options of the poll in index order, each quoted, joined by ", ", at least one.
bool isVoteList(QStringView list, const QJsonArray &options)
{
    qsizetype pos = 0;
    // Each option is compared once, in order: linear in the text and the options.
    for (const QJsonValue &option : options) {
        const QString q = quoted(optionText(option));
        const QStringView at = list.mid(pos);
        if (!at.startsWith(q))
            continue;
        const QStringView after = at.mid(q.size());
        if (after.isEmpty())
            return true;
        if (after.startsWith(u", "))
            pos += q.size() + 2;
    }
    return false;
}

// What follows the name in a notice: a vote ("đã bình chọn", "đã đổi lựa chọn sang" and the chosen
// options) or, when `mayAdd`, an added option ("đã thêm lựa chọn" and that option).
bool isNoticeAfterName(QStringView rest, const QJsonArray &options, bool mayAdd)
{
    for (const QString &phrase : {QStringLiteral(" đã bình chọn "), QStringLiteral(" đã đổi lựa chọn sang ")})
        if (rest.startsWith(phrase) && isVoteList(rest.mid(phrase.size()), options))
            return true;
    const QString added = QStringLiteral(" đã thêm lựa chọn ");
    if (!mayAdd || !rest.startsWith(added))
        return false;
    for (const QJsonValue &option : options)
        if (rest.mid(added.size()) == quoted(optionText(option)))
            return true;
    return false;
}

// A notice the chat's poll feature posts for a member: linked to a poll message of the same chat, naming
// the caller (or nobody: "Ai đó", and "1 người dùng" for a vote in an anonymous poll) and the poll's own
// options. Anything else written as "system" would let a member speak as the system.
bool isPollNotice(const TableStore &store, const AuthContext &caller, const QJsonObject &row)
{
    const QJsonObject meta = row.value(QStringLiteral("metadata")).toObject();
    const QJsonValue pollMessageId = meta.value(QStringLiteral("poll_message_id"));
    if (meta.size() != 1 || !pollMessageId.isString())
        return false;
    const QJsonObject *pollMessage = store.find(kMessages, QJsonObject{{QStringLiteral("id"), pollMessageId}});
    if (!pollMessage || pollMessage->value(QStringLiteral("group_id")) != row.value(QStringLiteral("group_id"))
        || pollMessage->value(QStringLiteral("content_type")).toString() != QLatin1String("poll"))
        return false;
    const QJsonObject *poll = store.find(kPolls, QJsonObject{{QStringLiteral("message_id"), pollMessageId}});
    if (!poll)
        return false;
    const QJsonArray options = poll->value(QStringLiteral("options")).toArray();
    const QJsonObject *profile = store.find(QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), caller.uid}});
    const QString ownName = profile ? profile->value(QStringLiteral("display_name")).toString().trimmed() : QString();
    const QString content = row.value(QStringLiteral("content")).toString();
    const auto after = [&](const QString &name) { return QStringView(content).mid(name.size()); };
    for (const QString &name : {ownName, QStringLiteral("Ai đó")})
        if (!name.isEmpty() && content.startsWith(name) && isNoticeAfterName(after(name), options, true))
            return true;
    const QString someone = QStringLiteral("1 người dùng");
    return poll->value(QStringLiteral("anonymous")).toBool() && content.startsWith(someone)
           && isNoticeAfterName(after(someone), options, false);
}

} // namespace

void installRuleChecks(TableStore &store)
{
    // A member's message is anything but a system notice, except the poll notices the client posts.
    store.addRuleCheck(QStringLiteral("member_message"), [](const TableStore &s, const AuthContext &caller, const QJsonObject &row) {
        return row.value(QStringLiteral("content_type")).toString() != QLatin1String("system") || isPollNotice(s, caller, row);
    });
    // Only administrators make other groups than normal ones outside create_group.
    store.addRuleCheck(QStringLiteral("normal_group"), [](const TableStore &, const AuthContext &, const QJsonObject &row) {
        return row.value(QStringLiteral("type")).toString() == QLatin1String("normal");
    });
    // A member edits a message's text and its edit marks, recalls it or pins it; a text may become formatted
    // text or back, never another kind. What a workflow card says (its metadata) changes only through the
    // card procedures, which read it as stored.
    store.addChangeCheck(kMessages, [](const TableStore &s, const AuthContext &caller, const QJsonObject &row, const QJsonObject &old) {
        if (s.isAdmin(caller.uid))
            return true;
        static const QStringList editable{QStringLiteral("content"), QStringLiteral("content_type"), QStringLiteral("edited"),
                                          QStringLiteral("edited_at"), QStringLiteral("recalled"), QStringLiteral("pinned")};
        for (auto it = row.begin(); it != row.end(); ++it)
            if (!editable.contains(it.key()) && it.value() != old.value(it.key()))
                return false;
        const QString kind = row.value(QStringLiteral("content_type")).toString();
        const QString was = old.value(QStringLiteral("content_type")).toString();
        const auto isText = [](const QString &k) { return k == QLatin1String("text") || k == QLatin1String("html"); };
        return kind == was || (isText(kind) && isText(was));
    });
    installDutyRuleChecks(store);
    installTaskRuleChecks(store);
}

} // namespace kv::devbackend
