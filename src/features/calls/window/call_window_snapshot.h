#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <set>

namespace kv {

// The name of the window channel between the main window and the call window.
QString callWindowChannelName();

// A remote person of the call as the call window shows them.
struct CallWindowParticipant
{
    qint64 agoraUid = 0;
    QString name = QStringLiteral("Thành viên");
    std::optional<QString> avatarUrl;

    bool operator==(const CallWindowParticipant &other) const = default;
};

// Everything the call window needs to draw the call: the main window sends it whole as JSON text
// ("state"). The text always carries every key, in a fixed order and with explicit nulls, so that two
// equal snapshots encode to the same text.
struct CallWindowSnapshot
{
    QString callId;
    QString groupId;
    QString phase;
    bool isIncoming = false;
    QString title;
    std::optional<QString> avatarUrl;
    std::optional<QString> myAvatarUrl;
    bool isVideo = false;
    bool cameraOn = false;
    bool micMuted = false;
    bool speakerOn = false;
    qint64 remoteCount = 0;
    std::optional<QDateTime> startedAt; // local time
    bool showEndScreen = false;
    bool endedByNetworkLoss = false;
    bool endedByBusy = false;
    QString channelName;
    QString agoraToken;
    qint64 myUid = 0;
    QList<qint64> remoteUids;
    QList<qint64> remoteVideoOnUids;
    bool screenSharing = false;
    qint64 screenSourceId = -1;
    bool screenSourceIsWindow = false;
    QList<qint64> remoteScreenSharingUids;
    QList<CallWindowParticipant> remoteParticipants;

    // The JSON text: all 26 keys in their fixed order, nulls written out, integers without a fraction.
    QString encode() const;
    // None when the text is not a JSON object, lacks "callId", "groupId" or "phase" as texts, or has a
    // value of the wrong type. Missing keys and nulls take their defaults.
    static std::optional<CallWindowSnapshot> decode(const QString &text);
    static std::optional<CallWindowSnapshot> fromJson(const QJsonObject &object);

    bool operator==(const CallWindowSnapshot &other) const = default;
};

// The local time as the snapshot writes it, with its offset ("2025-03-05T09:00:00.000+07:00"), and its
// lenient reading (a text without an offset is local time; none for anything that is no date-time).
QString snapshotTimeText(const QDateTime &time);
std::optional<QDateTime> parseSnapshotTime(const QString &text);

// The speaking list as the channel carries it: the uids sorted ascending, as a JSON array text.
QString encodeSpeaking(const std::set<qint64> &uids);
// Any JSON numbers, read as engine uids; none when the text is not a JSON array of numbers.
std::optional<std::set<qint64>> decodeSpeaking(const QString &text);

// A JSON number truncated toward zero, or none when the value is not a number or lies beyond the
// integer range.
std::optional<qint64> truncatedInteger(const QJsonValue &value);
// An engine uid: a JSON number truncated toward zero and read as the engine's 32-bit unsigned number
// (modulo 2^32); none when the value is not a number.
std::optional<qint64> engineUid(const QJsonValue &value);

} // namespace kv
