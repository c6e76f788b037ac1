#pragma once

#include "features/calls/models/call.h"
#include "features/calls/models/call_participant.h"

#include <QList>
#include <QString>

#include <optional>
#include <set>

namespace kv {

using UidSet = std::set<qint64>;

// The live state of the one call this window takes part in. A value: every change makes a new one with
// copyWith, whose unset fields keep their values.
struct CallState
{
    Call call;
    qint64 myUid = 0;
    bool micMuted = false;
    bool cameraOn = false;
    bool speakerOn = false;
    QList<qint64> remoteUids; // in order of joining
    UidSet remoteVideoOn;
    QList<CallParticipant> participants;
    QString phase = QStringLiteral("connecting"); // "connecting" until the first remote joins, then "active"
    bool localSpeaking = false;
    UidSet remoteSpeakingUids;
    bool screenSharing = false;
    qint64 screenSourceId = -1;
    bool screenSourceIsWindow = false;
    UidSet remoteScreenSharingUids;
    QString agoraToken;

    // One optional per field; a field left out keeps its value.
    struct Patch
    {
        std::optional<Call> call = std::nullopt;
        std::optional<qint64> myUid = std::nullopt;
        std::optional<bool> micMuted = std::nullopt;
        std::optional<bool> cameraOn = std::nullopt;
        std::optional<bool> speakerOn = std::nullopt;
        std::optional<QList<qint64>> remoteUids = std::nullopt;
        std::optional<UidSet> remoteVideoOn = std::nullopt;
        std::optional<QList<CallParticipant>> participants = std::nullopt;
        std::optional<QString> phase = std::nullopt;
        std::optional<bool> localSpeaking = std::nullopt;
        std::optional<UidSet> remoteSpeakingUids = std::nullopt;
        std::optional<bool> screenSharing = std::nullopt;
        std::optional<qint64> screenSourceId = std::nullopt;
        std::optional<bool> screenSourceIsWindow = std::nullopt;
        std::optional<UidSet> remoteScreenSharingUids = std::nullopt;
        std::optional<QString> agoraToken = std::nullopt;
    };
    CallState copyWith(const Patch &p) const;

    // The state of a call just accepted: the row as "active", connecting, camera and loudspeaker on for a
    // video call only.
    static CallState accepted(const Call &fetched);

    bool isVideo() const { return call.isVideo(); }
    bool anyVideoOn() const { return cameraOn || !remoteVideoOn.empty(); }
    bool anyScreenSharing() const { return screenSharing || !remoteScreenSharingUids.empty(); }

    bool operator==(const CallState &other) const = default;
};

// What the end screens show after a call ended while this user was in it.
struct CallEndedState
{
    bool networkLost = false;
    QString groupId;

    bool operator==(const CallEndedState &other) const = default;
};

// A set as the call log writes it: "{1, 2}".
QString uidSetText(const UidSet &set);

} // namespace kv
