#pragma once

#include "http_types.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::devbackend {

class GoTrueHandler;

// A small stand-in for the company ERP's REST API under "<path of [erp] base_url>/api/v1/": documents,
// their permissions, the access overview and the employee directory, in memory, made afresh on every
// reset. Callers prove who they are with their backend access token as bearer; a caller whose e-mail is
// not an ERP account is refused with 403. A document can be read by its owner, the people it is shared
// with and managers; only its owner and managers may rename, delete or share it; the access overview
// is for managers only. Errors are {"error": {"message": "<text>"}}.
class ErpHandler
{
public:
    explicit ErpHandler(GoTrueHandler &auth) : m_auth(auth) {}

    void reset();
    // rawRoute: the still percent-encoded path after ".../api/v1/".
    HttpReply handle(const HttpRequest &request, const QByteArray &rawRoute);

    struct Employee
    {
        QString id, code, name, department, departmentId, workEmail, personalEmail, status;
    };
    struct Account
    {
        std::optional<QString> employeeId;
        bool canManageAll = false;
    };
    struct Document
    {
        QString id, name, docType, ownerEmail, createdAt;
    };
    struct Permission
    {
        QString id, documentId, email, role, grantedAt;
        std::optional<QString> employeeId;
    };

private:
    struct Caller
    {
        QString email;
        Account account;
        bool manager() const { return account.canManageAll; }
    };

    HttpReply route(const HttpRequest &request, const Caller &caller, const QStringList &seg);
    HttpReply listDocuments(const HttpRequest &request, const Caller &caller) const;
    HttpReply createDocument(const HttpRequest &request, const Caller &caller);
    HttpReply renameDocument(const HttpRequest &request, const Caller &caller, const QString &id);
    HttpReply deleteDocuments(const QStringList &ids, const Caller &caller, bool bulk);
    HttpReply permissionsOf(const Caller &caller, const QString &id) const;
    HttpReply share(const HttpRequest &request, const Caller &caller, const QString &id);
    HttpReply changeRole(const HttpRequest &request, const Caller &caller, const QString &id);
    HttpReply revoke(const QStringList &ids, const Caller &caller, bool bulk);
    HttpReply bulkGrant(const HttpRequest &request, const Caller &caller);
    HttpReply sharedWithMe(const Caller &caller) const;
    HttpReply persons() const;
    HttpReply personDocuments(const HttpRequest &request) const;
    HttpReply grantable(const HttpRequest &request) const;
    HttpReply directory() const;

    bool canRead(const Caller &caller, const Document &d) const;
    bool canManage(const Caller &caller, const Document &d) const;
    HttpReply permissionRefusal(const Caller &caller, const Permission &p) const;
    QJsonObject documentJson(const Document &d) const;
    const Employee *employee(const QString &id) const;
    QString emailOf(const Employee &e) const;
    // Grants `role` on document `d` to employee e; the outcome counted into the summary.
    void grant(const Document &d, const Employee &e, const QString &role, QJsonObject &summary, QJsonArray &failures);

    GoTrueHandler &m_auth;
    QList<Employee> m_employees;
    QHash<QString, Account> m_accounts; // by lower-case e-mail
    QList<Document> m_documents;
    QList<Permission> m_permissions;
    int m_nextId = 1;
};

} // namespace kv::devbackend
