#pragma once

#include "auth_context.h"
#include "http_types.h"
#include "pg_error.h"

namespace kv::devbackend {

class GoTrueHandler;
class RpcProcedures;
class TableStore;
struct ParsedQuery;
struct TableDef;

// PostgREST under /rest/v1: table reads and writes, and /rpc/<name>.
class PostgrestHandler
{
public:
    PostgrestHandler(TableStore &store, GoTrueHandler &auth, const RpcProcedures &procedures);

    HttpReply handle(const HttpRequest &request, const AuthContext &caller, const QString &subPath);

    static HttpReply errorReply(const PgError &error, const AuthContext &caller);

private:
    HttpReply read(const HttpRequest &request, const AuthContext &caller, const TableDef &table);
    HttpReply insert(const HttpRequest &request, const AuthContext &caller, const TableDef &table);
    HttpReply update(const HttpRequest &request, const AuthContext &caller, const TableDef &table);
    HttpReply remove(const HttpRequest &request, const AuthContext &caller, const TableDef &table);
    HttpReply rpc(const HttpRequest &request, const AuthContext &caller, const QString &name);
    // Answers written rows (return=representation) or an empty 201/204.
    HttpReply written(const HttpRequest &request, const AuthContext &caller, const TableDef &table,
                      const ParsedQuery &query, const QList<QJsonObject> &rows, int status);
    HttpReply rowsReply(const HttpRequest &request, const QJsonArray &rows, int status);

    TableStore &m_store;
    GoTrueHandler &m_auth;
    const RpcProcedures &m_procedures;
};

} // namespace kv::devbackend
