#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// What the main window sends the media window, and what the media window asks back. Records are JSON
// objects; a missing or null key takes its default, a key of the wrong type makes the whole text
// unreadable (fromJson gives nothing). Numbers are cut to whole numbers.

// One picture or video.
struct MediaWindowItem
{
    QString id; // required
    QString type = QStringLiteral("image");
    QString url;
    QString fileName = QStringLiteral("file");
    qint64 fileSize = 0;
    QString mimeType = QStringLiteral("application/octet-stream");
    std::optional<qint64> width;
    std::optional<qint64> height;
    QJsonObject metadata; // any value that is not an object reads as {}
    QString senderName;
    std::optional<QString> senderAvatarUrl;
    QString createdAt; // ISO-8601; the moment of reading when missing

    bool isVideo() const { return type == QLatin1String("video"); }
    // createdAt in local time; the current time when it does not parse.
    QDateTime createdAtDate() const;

    QJsonObject toJson() const;
    static std::optional<MediaWindowItem> fromJson(const QJsonObject &json);
    bool operator==(const MediaWindowItem &) const = default;
};

// A chat offered for forwarding.
struct MediaWindowForwardTarget
{
    QString groupId; // required
    QString name;
    std::optional<QString> avatarUrl;

    QJsonObject toJson() const;
    static std::optional<MediaWindowForwardTarget> fromJson(const QJsonObject &json);
    bool operator==(const MediaWindowForwardTarget &) const = default;
};

// What the media window shows after one "open".
struct MediaWindowPayload
{
    QString title;
    QString groupId; // empty when the items do not come from one chat
    int initialIndex = 0;
    QList<MediaWindowItem> items;
    QList<MediaWindowForwardTarget> forwardTargets;

    QJsonObject toJson() const;
    static std::optional<MediaWindowPayload> fromJson(const QJsonObject &json);
    QString encode() const;
    static std::optional<MediaWindowPayload> decode(const QString &text);
    bool operator==(const MediaWindowPayload &) const = default;
};

// The media window's request to post a copy of an item into a chat.
struct MediaForwardRequest
{
    QString targetGroupId;
    QString content;
    QString contentType = QStringLiteral("image");
    QJsonObject metadata;

    QString encode() const;
    // Nothing for text that is not a JSON object or has no text "targetGroupId".
    static std::optional<MediaForwardRequest> decode(const QString &text);
};

// The creation arguments of the media window, exactly `{"type":"media_window"}`.
QString mediaWindowArgumentsText();
QJsonObject mediaWindowArguments();

// The channel both windows register on.
inline QString mediaWindowChannelName()
{
    return QStringLiteral("kestrovane/media_window");
}

} // namespace kv
