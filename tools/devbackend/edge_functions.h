#pragma once

#include "auth_context.h"
#include "http_types.h"

#include <QHash>
#include <QJsonObject>

namespace kv::devbackend {

// Edge Functions under /functions/v1. Deployed: "provision-agent-tunnel", which issues a signed-in
// user's fixed agent link (host name from the e-mail's "first.last" local part, tunnel id, secret,
// account tag and bridge token), the same values again on later calls and new ones on {"reset": true}.
// An e-mail whose local part is not "first.last" is refused 400 {"error": "bad_email_format"}; the anon
// role is refused 401. Every other name answers 404.
class EdgeFunctions
{
public:
    HttpReply handle(const HttpRequest &request, const AuthContext &caller, const QString &name);
    void reset() { m_links.clear(); }

private:
    HttpReply provisionAgentTunnel(const HttpRequest &request, const AuthContext &caller);

    QHash<QString, QJsonObject> m_links; // user id → issued values
};

} // namespace kv::devbackend
