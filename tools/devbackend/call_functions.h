#pragma once

#include "auth_context.h"
#include "http_types.h"

#include <QString>

namespace kv::devbackend {

class TableStore;

// The Edge Functions of calls:
// - "agora-token" {"channel", "device_id"}: for a member of the group of the call on that channel who was
//   invited to it, answers {"token", "uid"} and keeps the uid as that participant's `agora_uid`. The uid is
//   stable per user and call; the token is an opaque text.
// - "dev-place-call" {"group_id", "call_type"}: places a ringing call as a calling client would: one `calls`
//   row by the caller (a member of the group) and one "ringing" participant row per member of the group.
//   Answers {"call_id", "channel_name"}. A stand-in of the calling side, for tests and the run command.
class CallFunctions
{
public:
    explicit CallFunctions(TableStore &store) : m_store(store) {}

    // Whether `name` is one of these functions.
    static bool owns(const QString &name);
    HttpReply handle(const HttpRequest &request, const AuthContext &caller, const QString &name);

private:
    HttpReply agoraToken(const QJsonObject &body, const AuthContext &caller);
    HttpReply placeCall(const QJsonObject &body, const AuthContext &caller);

    TableStore &m_store;
};

} // namespace kv::devbackend
