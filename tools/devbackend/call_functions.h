#pragma once

#include "auth_context.h"
#include "http_types.h"

#include <QString>

namespace kv::devbackend {

class RtcTokens;
class TableStore;

// The Edge Functions of calls:
// - "agora-token" {"channel", "device_id"}: for a member of the group of the call on that channel who was
//   invited to it, answers {"token", "uid"} and keeps the uid as that participant's `agora_uid`. The uid is
//   stable per user and call; the token (opaque to the app) is one the call service's signalling relay takes
//   for that channel and uid alone, until it expires (RtcTokens).
// - "dev-place-call" {"group_id", "call_type"}: places a ringing call as a calling client would: one `calls`
//   row by the caller (a member of the group) and one "ringing" participant row per member of the group.
//   Answers {"call_id", "channel_name"}. A stand-in of the calling side, for tests and the run command.
class CallFunctions
{
public:
    CallFunctions(TableStore &store, const RtcTokens &tokens) : m_store(store), m_tokens(tokens) {}

    // Whether `name` is one of these functions.
    static bool owns(const QString &name);
    HttpReply handle(const HttpRequest &request, const AuthContext &caller, const QString &name);

private:
    HttpReply agoraToken(const QJsonObject &body, const AuthContext &caller);
    HttpReply placeCall(const QJsonObject &body, const AuthContext &caller);

    TableStore &m_store;
    const RtcTokens &m_tokens;
};

} // namespace kv::devbackend
