#pragma once

#include "http_types.h"

#include <QString>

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

private:
    HttpReply createUser(const HttpRequest &request);
    HttpReply deleteOwnAccount(const QString &userId);
    HttpReply userEmail(const HttpRequest &request);

    TableStore &m_store;
    GoTrueHandler &m_auth;
};

} // namespace kv::devbackend
