#pragma once

#include "auth_context.h"
#include "http_types.h"

#include <QString>

#include <optional>

namespace kv::devbackend {

class GoTrueHandler;
class TableStore;

// The product's small web API under the [api] base path: "admin/create-user", "account/delete" and
// "admin/get-user-email". Callers prove who they are with their access token as bearer (no project key);
// the admin routes refuse everybody but administrators. Answers are JSON objects: {"ok": true, ...} or
// {"ok": false, "error": "<text to show>"}.
class AppApiHandler
{
public:
    AppApiHandler(TableStore &store, GoTrueHandler &auth) : m_store(store), m_auth(auth) {}

    // route: the path after "<base>/api/".
    HttpReply handle(const HttpRequest &request, const QString &route);
    // The answer to a request refused on its head alone (unknown route, wrong method, a missing, bad or
    // signed-out token, a caller who is not an administrator); none when it may go on, with the caller.
    std::optional<HttpReply> refusal(const HttpRequest &request, const QString &route,
                                     AuthContext *caller = nullptr) const;

private:
    HttpReply createUser(const HttpRequest &request);
    HttpReply deleteOwnAccount(const QString &userId);
    HttpReply userEmail(const HttpRequest &request);

    TableStore &m_store;
    GoTrueHandler &m_auth;
};

} // namespace kv::devbackend
