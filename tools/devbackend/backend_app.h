#pragma once

#include "app_api_handler.h"
#include "erp_handler.h"
#include "gotrue_handler.h"
#include "http_server.h"
#include "object_store_handler.h"
#include "postgrest_handler.h"
#include "realtime_server.h"
#include "rpc_procedures.h"
#include "edge_functions.h"
#include "call_functions.h"
#include "rtc_relay.h"
#include "rtc_tokens.h"
#include "storage_handler.h"
#include "table_store.h"

#include <QJsonObject>
#include <QObject>

#include <memory>
#include <variant>

namespace kv::devbackend {

struct BackendSettings
{
    QByteArray anonKey;
    QByteArray jwtSecret;
    QJsonObject schema;
    QJsonObject seed;
    bool testHooks = false;
    QString apiPath; // path of the web API's base URL ("" at the root)
    QString erpPath; // path of the ERP stand-in's base URL ([erp] base_url)
    QString callAppId; // the call service's App ID ([call] app_id): its media tokens name it
    ObjectStoreSettings objectStore;
};

// The whole stand-in: one HTTP/WebSocket port, the services behind their paths, key and token checks.
class BackendApp : public QObject
{
    Q_OBJECT

public:
    explicit BackendApp(BackendSettings settings, QObject *parent = nullptr);

    // Loads schema and seed; false with a reason when they are unusable.
    bool reset(QString *error);
    // The same with or without the generated posts of the Ads channel. A plain start has them; with the
    // test hooks they come only when a reset asks for them ({"channel_posts": true}), so that other
    // tests keep a small table.
    bool reset(QString *error, bool channelPosts);
    // The port, or 0 when it could not listen.
    quint16 listen(quint16 port);

    // A request's head: refused at once, or the size of body that may follow.
    Admission admit(const HttpRequest &head) const;
    HttpReply handle(const HttpRequest &request);

private:
    // Where a request goes and who sends it, decided from its head alone.
    struct Route
    {
        enum class Service { Health, PublicStorage, Api, Erp, ObjectStore, TestHook, Auth, Rest, Storage, Functions };
        Service service;
        QString subPath;
        AuthContext caller;
    };
    // The route, or the answer that refuses the request (no or a wrong key, a bad token, no such path).
    std::variant<Route, HttpReply> route(const HttpRequest &request) const;
    HttpReply testHook(const HttpRequest &request, const QString &hook);

    BackendSettings m_settings;
    QJsonObject m_seedWithPosts; // the seed's tables with the generated channel posts, made at first use
    TableStore m_store;
    RpcProcedures m_procedures;
    GoTrueHandler m_auth;
    PostgrestHandler m_rest;
    StorageHandler m_storage;
    EdgeFunctions m_functions;
    RtcTokens m_rtcTokens;
    CallFunctions m_calls;
    AppApiHandler m_api;
    ErpHandler m_erp;
    ObjectStoreHandler m_objectStore;
    RealtimeServer m_realtime;
    RtcRelay m_rtcRelay;
    std::unique_ptr<HttpServer> m_server;
};

} // namespace kv::devbackend
