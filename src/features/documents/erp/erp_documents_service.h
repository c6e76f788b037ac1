#pragma once

#include "features/documents/erp/erp_records.h"
#include "utils/result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QList>
#include <QPair>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

// A failed ERP exchange: `message` is the Vietnamese text to show, `httpStatus` the answer's status (0
// when no answer arrived). Every failure of ErpDocumentsService is an Error of this shape.
struct ErpApiException
{
    static Error make(QString message, int httpStatus = 0);
};

// One answered exchange: its status and its body read as JSON (undefined when empty or not JSON).
struct ErpAnswer
{
    int status = 0;
    QJsonValue body;
};

// The client's one door to the company ERP's REST API: lists, creates, renames, deletes and shares
// documents, reads and changes permissions, reads people and employees. Every operation is one request
// to <ERP API base>/api/v1 with the signed-in user's access token as bearer (built per request; none
// without a session), and its answer read into a record. Path segments and query values are
// percent-encoded, so an id can never reach another endpoint; an empty id fails without a request.
// The base must be https, or http where the deployment allows it; redirects are followed only within
// the same origin, so the token never goes elsewhere. No cache, no retries.
class ErpDocumentsService final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kConnectTimeoutMs = 20'000;
    static constexpr int kReceiveTimeoutMs = 60'000;
    static constexpr int kPageSize = 30;

    using AccessTokenGetter = std::function<QCoro::Task<QString>()>;

    static ErpDocumentsService *instance();
    // The token getter in force; by default the backend client's current session.
    void setAccessTokenGetter(AccessTokenGetter getter);

    QCoro::Task<Result<ErpActor>> fetchMe();
    QCoro::Task<Result<IntegrationStatus>> fetchIntegrationStatus();
    QCoro::Task<Result<ErpDocumentPage>> fetchDocuments(QString query, int page = 0);
    QCoro::Task<Result<ErpDocument>> createDocument(QString name, QString docType);
    QCoro::Task<Result<void>> renameDocument(QString documentId, QString name);
    QCoro::Task<Result<void>> deleteDocument(QString documentId);
    QCoro::Task<Result<BulkDeleteResult>> bulkDeleteDocuments(QStringList documentIds);
    QCoro::Task<Result<DocumentPermissions>> fetchPermissions(QString documentId);
    QCoro::Task<Result<ShareSummary>> shareToEmployees(QString documentId, QStringList employeeIds, QString role);
    QCoro::Task<Result<void>> changePermissionRole(QString permissionId, QString role);
    QCoro::Task<Result<void>> revokePermission(QString permissionId);
    QCoro::Task<Result<BulkRevokeResult>> bulkRevokePermissions(QStringList permissionIds);
    QCoro::Task<Result<ShareSummary>> bulkGrantToDocuments(QString employeeId, QStringList documentIds, QString role);
    QCoro::Task<Result<SharedWithMe>> fetchSharedWithMe();
    QCoro::Task<Result<QList<PersonAccess>>> fetchAccessPersons();
    QCoro::Task<Result<QList<PersonDocAccess>>> fetchPersonDocuments(std::optional<QString> employeeId,
                                                                     std::optional<QString> email);
    QCoro::Task<Result<QList<GrantableDoc>>> fetchGrantableDocuments(QString employeeId);
    QCoro::Task<Result<QList<DirectoryEmployee>>> fetchEmployees();

    // The error mapping of a failed exchange: the body's error.message when it is a non-empty text,
    // else the session text for 401, else the generic text.
    static Error mapFailure(int httpStatus, const QByteArray &body);
    // The generic failure text.
    static QString genericMessage();

private:
    explicit ErpDocumentsService(QObject *parent = nullptr);

    using Query = QList<QPair<QString, QString>>;
    // One exchange to the path made of `segments`, each percent-encoded on its own.
    QCoro::Task<Result<ErpAnswer>> call(QByteArray method, QStringList segments, Query query = {},
                                        std::optional<QJsonObject> body = std::nullopt);

    QNetworkAccessManager m_nam;
    AccessTokenGetter m_accessToken;
};

} // namespace kv
