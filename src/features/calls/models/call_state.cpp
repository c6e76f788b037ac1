/*
 * Derives new CallState values from old ones or from an accepted call, and formats uid sets for
 * the log.
 */
#include "features/calls/models/call_state.h"

#include <QStringList>

namespace kv {

namespace {
// Only an unset optional keeps the field: a patch holding false or an empty list still overwrites
// it.
template<typename T>
void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}
} // namespace

// Each field of Patch needs its own line here; one left out would compile, yet its changes would
// be dropped silently.
CallState CallState::copyWith(const Patch &p) const
{
    CallState s = *this;
    take(s.call, p.call);
    take(s.myUid, p.myUid);
    take(s.micMuted, p.micMuted);
    take(s.cameraOn, p.cameraOn);
    take(s.speakerOn, p.speakerOn);
    take(s.remoteUids, p.remoteUids);
    take(s.remoteVideoOn, p.remoteVideoOn);
    take(s.participants, p.participants);
    take(s.phase, p.phase);
    take(s.localSpeaking, p.localSpeaking);
    take(s.remoteSpeakingUids, p.remoteSpeakingUids);
    take(s.screenSharing, p.screenSharing);
    take(s.screenSourceId, p.screenSourceId);
    take(s.screenSourceIsWindow, p.screenSourceIsWindow);
    take(s.remoteScreenSharingUids, p.remoteScreenSharingUids);
    take(s.agoraToken, p.agoraToken);
    return s;
}

CallState CallState::accepted(const Call &fetched)
{
    CallState s;
    s.call = fetched.copyWith(QStringLiteral("active"));
    s.cameraOn = fetched.isVideo();
    s.speakerOn = fetched.isVideo();
    return s;
}

QString uidSetText(const UidSet &set)
{
    QStringList parts;
    // std::set iterates in ascending order, so inserting 2 and then 1 gives "{1, 2}"; an empty set
    // gives "{}".
    for (qint64 uid : set)
        parts << QString::number(uid);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace kv
