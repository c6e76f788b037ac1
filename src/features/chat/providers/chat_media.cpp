/*
 * Collects the pictures, videos, files and links shared in a group. loadChatMedia() runs two
 * queries on the "messages" table, one for attachments and one for texts, and passes both answers
 * to buildChatMediaBundle(), which needs no network and sorts them into the bundle's lists. Both
 * queries ask for the newest messages first, and the bundle keeps that order. Messages the user
 * has hidden are left out after loading, so they still count towards the query limits.
 */
#include "features/chat/providers/chat_media.h"

#include "features/chat/bubbles/html_sanitizer.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/text/text_format_utils.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

PostgrestQuery attachmentsQuery(const supabase::SupabaseClient &c, const QString &groupId)
{
    PostgrestQuery q = c.from(QStringLiteral("messages"));
    q.select(QStringLiteral(
                 "id, content_type, metadata, created_at, hidden_for, profiles!messages_sender_id_fkey(display_name, avatar_url)"))
        .eq(QStringLiteral("group_id"), groupId)
        .eq(QStringLiteral("recalled"), false)
        .in(QStringLiteral("content_type"), {QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("file")})
        .order(QStringLiteral("created_at"), supabase::Order::Descending)
        .limit(300);
    return q;
}

PostgrestQuery textsQuery(const supabase::SupabaseClient &c, const QString &groupId)
{
    PostgrestQuery q = c.from(QStringLiteral("messages"));
    q.select(QStringLiteral("id, content, content_type, created_at, hidden_for"))
        .eq(QStringLiteral("group_id"), groupId)
        .eq(QStringLiteral("recalled"), false)
        .in(QStringLiteral("content_type"), {QStringLiteral("text"), QStringLiteral("html")})
        .order(QStringLiteral("created_at"), supabase::Order::Descending)
        .limit(500);
    return q;
}

// Without a user nothing counts as hidden, nor does a row whose "hidden_for" is null or not an
// array.
bool hiddenFor(const QJsonObject &row, const QString &userId)
{
    if (userId.isEmpty())
        return false;
    const QJsonValue hidden = row.value(QLatin1String("hidden_for"));
    return hidden.isArray() && hidden.toArray().contains(userId);
}

} // namespace

// Keeps the order of the text and any repeats. The pattern ends a link at white space, angle
// brackets, parentheses or a double quote.
QStringList extractLinks(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("https?://[^\\s<>()\"]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trailing(QStringLiteral("[.,;:!?]+$"));
    QStringList out;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        QString url = it.next().captured(0);
        // Punctuation that closes a sentence matches as part of the link, so a run of it at the
        // end is cut: "page?!" becomes "page", while a "?" followed by a query stays.
        url.remove(trailing);
        if (!url.isEmpty())
            out.append(url);
    }
    return out;
}

QStringList messageLinks(const QString &content, const QString &contentType)
{
    if (contentType != u"html")
        return extractLinks(content);
    // What the bubble shows: the display filter drops scripts, styles and pictures with their
    // addresses, and keeps only web links' targets.
    const QString shown = sanitizeMessageHtml(content);
    // Matches the exact form of a link's opening tag, so it must be run on the sanitized HTML, not
    // on the raw content.
    static const QRegularExpression target(QStringLiteral("<a href=\"([^\"]*)\""));
    QStringList out;
    for (auto it = target.globalMatch(shown); it.hasNext();) {
        QString url = it.next().captured(1);
        // "&amp;" is decoded last, so that each target is unescaped once: "&amp;lt;" becomes
        // "&lt;", whereas decoding it first would go on to give "<".
        url.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (!url.isEmpty())
            out.append(url);
    }
    // Addresses typed as plain text have no tag to match, so the text form is searched too. An
    // address found both ways appears twice here; buildChatMediaBundle() drops the repeat.
    out.append(extractLinks(TextFormatUtils::htmlToMarkdown(shown)));
    return out;
}

// Input that is not an array counts as having no rows. `now` stands in for a creation time that is
// missing or cannot be parsed.
ChatMediaBundle buildChatMediaBundle(const QJsonValue &attachmentRows, const QJsonValue &textRows,
                                     const QString &userId, const QDateTime &now)
{
    ChatMediaBundle bundle;
    const QJsonArray attachments = attachmentRows.toArray();
    for (const QJsonValue &v : attachments) {
        const QJsonObject row = v.toObject();
        if (hiddenFor(row, userId))
            continue;
        const QJsonValue metadata = row.value(QLatin1String("metadata"));
        if (!metadata.isObject())
            continue;
        const QString id = json::text(row.value(QLatin1String("id")));
        const QString type = json::text(row.value(QLatin1String("content_type")));
        const QJsonObject sender = row.value(QLatin1String("profiles")).toObject();
        // What all pictures of one message share; each item starts as a copy of it.
        ChatMediaItem base;
        base.contentType = type;
        base.createdAt = parseWireTime(row.value(QLatin1String("created_at"))).value_or(now.toLocalTime());
        base.displayName = json::text(sender.value(QLatin1String("display_name")), QStringLiteral("Người dùng"));
        base.avatarUrl = json::optText(sender.value(QLatin1String("avatar_url")));

        const QJsonValue files = metadata.toObject().value(QLatin1String("files"));
        // An image message may carry several pictures in a "files" array. If so, the array alone
        // decides: even an empty one does not fall back to the metadata's own address.
        if (type == QLatin1String("image") && files.isArray()) {
            const QJsonArray pictures = files.toArray();
            for (int i = 0; i < pictures.size(); ++i) {
                if (!pictures.at(i).isObject())
                    continue;
                ChatMediaItem item = base;
                item.metadata = FileMetadata::fromJson(pictures.at(i).toObject());
                if (item.metadata.url().isEmpty())
                    continue;
                // Uses the position in the array, counting skipped entries: if the second of three
                // pictures of m1 has no address, the ids are m1_img0 and m1_img2.
                item.id = id + QStringLiteral("_img") + QString::number(i);
                bundle.media.append(std::move(item));
            }
            continue;
        }
        ChatMediaItem item = base;
        item.id = id;
        item.metadata = FileMetadata::fromJson(metadata.toObject());
        // An item without an address is dropped; of the rest, type "file" goes to the files and
        // images and videos to the media.
        if (item.metadata.url().isEmpty())
            continue;
        (type == QLatin1String("file") ? bundle.files : bundle.media).append(std::move(item));
    }

    // Shared by all messages and compared as exact text, so two spellings of one address are both
    // listed.
    QSet<QString> seen;
    const QJsonArray texts = textRows.toArray();
    for (const QJsonValue &v : texts) {
        const QJsonObject row = v.toObject();
        if (hiddenFor(row, userId))
            continue;
        const QStringList links = messageLinks(json::text(row.value(QLatin1String("content"))),
                                               json::text(row.value(QLatin1String("content_type"))));
        for (const QString &url : links) {
            if (seen.contains(url))
                continue; // the newest message's copy is already listed
            seen.insert(url);
            bundle.links.append(ChatLinkItem{url});
        }
    }
    return bundle;
}

namespace {

// Takes its ids by value because the coroutine outlives the call. The queries run one after the
// other, and the first failure ends the load with its error, without a partial bundle.
QCoro::Task<Result<ChatMediaBundle>> loadChatMedia(QString groupId, QString userId)
{
    const QPointer<supabase::SupabaseClient> c = supabase::supabaseClient();
    if (!c)
        co_return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
    const PostgrestQuery attachments = attachmentsQuery(*c, groupId);
    const Result<PostgrestResponse> a = co_await attachments.execute();
    if (!a.ok())
        co_return a.error();
    // The client may be destroyed during the wait, and the second query is built from it. After
    // that query nothing here uses the client, so there is no further test.
    if (!c)
        co_return Error::cancelled(); // the client went away meanwhile
    const PostgrestQuery texts = textsQuery(*c, groupId);
    const Result<PostgrestResponse> t = co_await texts.execute();
    if (!t.ok())
        co_return t.error();
    ChatMediaBundle bundle = buildChatMediaBundle(a.value().data, t.value().data, userId, clock().now());
    co_return bundle;
}

} // namespace

const ProviderFamily<AsyncValue<ChatMediaBundle>, QString> chatMediaProvider{
    QStringLiteral("chatMediaProvider"), [](Ref &ref, const QString &groupId) {
        const QString userId = *ref.read(currentUserIdProvider);
        // The lambda copies both ids, as the load goes on after this builder has returned; until
        // it finishes, readers see the loading value below.
        detail::runAsyncLoad<ChatMediaBundle>(
            ref, [groupId, userId](Ref &) { return loadChatMedia(groupId, userId); }, std::nullopt);
        return std::make_shared<AsyncValue<ChatMediaBundle>>(AsyncValue<ChatMediaBundle>::loading());
    }};

} // namespace kv
