/*
 * Turns the records exchanged between the two windows into JSON text and back. Writing goes from
 * encode through toJson, reading from decode through fromJson, where a Reader notes type errors
 * that are tested once the fields are read. One unreadable item or target discards the whole
 * payload. MediaForwardRequest is read without the Reader and is more lenient.
 */
#include "features/media/models/media_window_payload.h"

#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace kv {

namespace {

// Strict readers: an absent or null value gives the default, a value of another type fails.
struct Reader
{
    // Only a reference: the object must outlive the Reader, which holds here because each Reader
    // lives within one fromJson call.
    const QJsonObject &json;
    // Set to false by a wrong type and never back to true, so a caller can read its fields in a
    // row and test once at the end.
    bool ok = true;

    QString text(QLatin1String key, const QString &fallback = QString())
    {
        const QJsonValue v = json.value(key);
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (!v.isString()) {
            ok = false;
            // The same result as for an absent key; only `ok` tells the two apart.
            return fallback;
        }
        return v.toString();
    }
    // Unlike text(), this keeps an absent value distinct from an empty one: "" comes back as a
    // present, empty text. The required ids rely on that.
    std::optional<QString> optText(QLatin1String key)
    {
        const QJsonValue v = json.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            ok = false;
            return std::nullopt;
        }
        return v.toString();
    }
    std::optional<qint64> optInt(QLatin1String key)
    {
        const QJsonValue v = json.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        const double d = v.toDouble(std::nan(""));
        // Converting a double outside the range of qint64 is undefined behaviour. That range ends
        // near 9.22e18, so the bound of 9.2e18 stays just inside it.
        if (!v.isDouble() || !std::isfinite(d) || std::fabs(d) >= 9.2e18) {
            ok = false;
            return std::nullopt;
        }
        // Cut towards zero: 3.9 becomes 3 and -3.9 becomes -3.
        return qint64(std::trunc(d));
    }
    QJsonArray array(QLatin1String key)
    {
        const QJsonValue v = json.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        // toArray() then gives an empty array, so the caller's loop does nothing and its final
        // test of `ok` rejects the record.
        if (!v.isArray())
            ok = false;
        return v.toArray();
    }
};

// Writes null instead of dropping the key; optText reads null back as no value, so a round trip
// keeps the record equal.
QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

QDateTime MediaWindowItem::createdAtDate() const
{
    const QDateTime parsed = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toLocalTime() : clock().now().toLocalTime();
}

QJsonObject MediaWindowItem::toJson() const
{
    // A double holds whole numbers exactly up to 2^53, far above usual file sizes.
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), type},
        {QStringLiteral("url"), url},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("fileSize"), double(fileSize)},
        {QStringLiteral("mimeType"), mimeType},
        {QStringLiteral("metadata"), metadata},
        {QStringLiteral("senderName"), senderName},
        {QStringLiteral("senderAvatarUrl"), orNull(senderAvatarUrl)},
        {QStringLiteral("createdAt"), createdAt},
    };
    // Unknown dimensions are left out altogether and read back as no value.
    if (width)
        o.insert(QStringLiteral("width"), double(*width));
    if (height)
        o.insert(QStringLiteral("height"), double(*height));
    return o;
}

std::optional<MediaWindowItem> MediaWindowItem::fromJson(const QJsonObject &json)
{
    Reader r{json};
    MediaWindowItem item;
    const std::optional<QString> id = r.optText(QLatin1String("id"));
    // A missing, null or non-text id ends here, while an empty text passes.
    if (!id)
        return std::nullopt;
    item.id = *id;
    // The member's initial value serves as the fallback, so the defaults are kept in one place,
    // the struct.
    item.type = r.text(QLatin1String("type"), item.type);
    item.url = r.text(QLatin1String("url"));
    item.fileName = r.text(QLatin1String("fileName"), item.fileName);
    item.fileSize = r.optInt(QLatin1String("fileSize")).value_or(0);
    item.mimeType = r.text(QLatin1String("mimeType"), item.mimeType);
    item.width = r.optInt(QLatin1String("width"));
    item.height = r.optInt(QLatin1String("height"));
    // Read past the Reader on purpose of leniency: another type gives {} and does not fail the
    // item.
    item.metadata = json.value(QLatin1String("metadata")).toObject();
    item.senderName = r.text(QLatin1String("senderName"));
    item.senderAvatarUrl = r.optText(QLatin1String("senderAvatarUrl"));
    item.createdAt = r.text(QLatin1String("createdAt"));
    // Only a missing or null time is filled in; an empty text that was sent stays empty. A number
    // also gets the current time here, but the test below rejects the item anyway.
    if (item.createdAt.isEmpty() && !json.value(QLatin1String("createdAt")).isString())
        item.createdAt = clock().now().toLocalTime().toString(Qt::ISODateWithMs);
    if (!r.ok)
        return std::nullopt;
    return item;
}

QJsonObject MediaWindowForwardTarget::toJson() const
{
    return {
        {QStringLiteral("groupId"), groupId},
        {QStringLiteral("name"), name},
        {QStringLiteral("avatarUrl"), orNull(avatarUrl)},
    };
}

std::optional<MediaWindowForwardTarget> MediaWindowForwardTarget::fromJson(const QJsonObject &json)
{
    Reader r{json};
    const std::optional<QString> groupId = r.optText(QLatin1String("groupId"));
    if (!groupId)
        return std::nullopt;
    MediaWindowForwardTarget t{*groupId, r.text(QLatin1String("name")), r.optText(QLatin1String("avatarUrl"))};
    // Tested after the target is built, since reading name and avatarUrl may still clear `ok`: a
    // name of 5 gives no target.
    if (!r.ok)
        return std::nullopt;
    return t;
}

QJsonObject MediaWindowPayload::toJson() const
{
    QJsonArray itemList;
    for (const MediaWindowItem &i : items)
        itemList.append(i.toJson());
    QJsonArray targets;
    for (const MediaWindowForwardTarget &t : forwardTargets)
        targets.append(t.toJson());
    return {
        {QStringLiteral("title"), title},
        {QStringLiteral("groupId"), groupId},
        {QStringLiteral("initialIndex"), initialIndex},
        {QStringLiteral("items"), itemList},
        {QStringLiteral("forwardTargets"), targets},
    };
}

std::optional<MediaWindowPayload> MediaWindowPayload::fromJson(const QJsonObject &json)
{
    Reader r{json};
    MediaWindowPayload p;
    p.title = r.text(QLatin1String("title"));
    p.groupId = r.text(QLatin1String("groupId"));
    const qint64 index = r.optInt(QLatin1String("initialIndex")).value_or(0);
    // The fraction is already cut, so -0.5 counts as 0 and passes, while -1 makes the payload
    // unreadable.
    if (index < 0)
        return std::nullopt;
    // Limited before the cast so that a huge number does not wrap to a negative one. It is not
    // compared with the number of items here; MediaViewerState::setPayload does that.
    p.initialIndex = int(qMin<qint64>(index, std::numeric_limits<int>::max()));
    for (const QJsonValue &v : r.array(QLatin1String("items"))) {
        // An entry that is not an object, null included, is treated like an unreadable item.
        const std::optional<MediaWindowItem> item = v.isObject() ? MediaWindowItem::fromJson(v.toObject()) : std::nullopt;
        if (!item)
            return std::nullopt;
        p.items.append(*item);
    }
    for (const QJsonValue &v : r.array(QLatin1String("forwardTargets"))) {
        const auto target = v.isObject() ? MediaWindowForwardTarget::fromJson(v.toObject()) : std::nullopt;
        if (!target)
            return std::nullopt;
        p.forwardTargets.append(*target);
    }
    // Catches what the loops can't: a wrong type for the title, the groupId, the index or one of
    // the lists themselves.
    if (!r.ok)
        return std::nullopt;
    return p;
}

QString MediaWindowPayload::encode() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

std::optional<MediaWindowPayload> MediaWindowPayload::decode(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse gives a null document, which fails this test just as a top-level
    // array does.
    if (!doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

QString MediaForwardRequest::encode() const
{
    const QJsonObject o{
        {QStringLiteral("targetGroupId"), targetGroupId},
        {QStringLiteral("content"), content},
        {QStringLiteral("contentType"), contentType},
        {QStringLiteral("metadata"), metadata},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<MediaForwardRequest> MediaForwardRequest::decode(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue target = o.value(QLatin1String("targetGroupId"));
    // An empty target is refused too, unlike an empty groupId in a forward target, because a
    // request needs a chat to post to.
    if (!target.isString() || target.toString().isEmpty())
        return std::nullopt;
    MediaForwardRequest r;
    r.targetGroupId = target.toString();
    r.content = o.value(QLatin1String("content")).toString();
    const QJsonValue type = o.value(QLatin1String("contentType"));
    // Wrong types don't fail the request: contentType keeps "image", content becomes empty and
    // metadata {}.
    if (type.isString())
        r.contentType = type.toString();
    r.metadata = o.value(QLatin1String("metadata")).toObject();
    return r;
}

// Has to say the same as mediaWindowArguments() below; change both together.
QString mediaWindowArgumentsText()
{
    return QStringLiteral(R"({"type":"media_window"})");
}

QJsonObject mediaWindowArguments()
{
    return {{QStringLiteral("type"), QStringLiteral("media_window")}};
}

} // namespace kv
