#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The values the ERP's REST API answers with. Each record is read by `fromMap` from one JSON object
// and never fails: a missing, null or mistyped key takes the default written beside its field. A flag
// is true only for the JSON literal true; a count keeps the whole part of any JSON number.
namespace erp {
QString text(const QJsonObject &o, const char *key, const QString &fallback = {});
std::optional<QString> optionalText(const QJsonObject &o, const char *key);
qint64 count(const QJsonValue &v);
bool flag(const QJsonValue &v);
} // namespace erp

// A document the user created or manages.
struct ErpDocument
{
    QString id;
    QString name;
    QString docType = QStringLiteral("doc");      // "doc" or "sheet"
    QString webViewLink;
    std::optional<QString> createdByEmail;
    qint64 shareCount = 0;

    bool isSheet() const { return docType == QLatin1String("sheet"); }
    static ErpDocument fromMap(const QJsonObject &o);
};

// The signed-in user as the ERP sees them.
struct ErpActor
{
    bool canManageAll = false;
    std::optional<QString> employeeId; // none unless "employee" is an object with a text "id"

    bool hasEmployee() const { return employeeId.has_value(); }
    static ErpActor fromMap(const QJsonObject &o);
};

// Whether the ERP's system Google account is connected.
struct IntegrationStatus
{
    bool connected = false;
    static IntegrationStatus fromMap(const QJsonObject &o);
};

// A document someone shared with the user.
struct SharedDocItem
{
    QString documentId;
    QString name;
    QString docType = QStringLiteral("doc");
    QString webViewLink;
    QString role = QStringLiteral("reader");
    std::optional<QString> sharedByEmail;

    static SharedDocItem fromMap(const QJsonObject &o);
};

// One person of the access overview.
struct PersonAccess
{
    QString key;
    std::optional<QString> employeeId;
    QString name;
    std::optional<QString> employeeCode;
    std::optional<QString> department;
    std::optional<QString> workEmail;
    std::optional<QString> personalEmail;
    QString status = QStringLiteral("active");
    qint64 docCount = 0;

    bool isFormer() const { return status == QLatin1String("former"); }
    static PersonAccess fromMap(const QJsonObject &o);
};

// One document a given person can open.
struct PersonDocAccess
{
    QString permissionId;
    QString name;
    QString docType = QStringLiteral("doc");
    QString webViewLink;
    QString role = QStringLiteral("reader");
    QString email;
    bool trashed = false;

    static PersonDocAccess fromMap(const QJsonObject &o);
};

// One permission on one document.
struct ErpPermission
{
    QString id;
    QString documentId;
    std::optional<QString> employeeId;
    std::optional<QString> employeeName;
    QString email;
    QString role = QStringLiteral("reader");
    std::optional<QDateTime> grantedAt; // none when missing or not ISO-8601

    static ErpPermission fromMap(const QJsonObject &o);
};

// One employee of the company directory.
struct DirectoryEmployee
{
    QString id;
    QString employeeCode;
    QString name;
    std::optional<QString> department;
    std::optional<QString> departmentId;
    bool hasWorkEmail = false;
    bool hasPersonalEmail = false;

    static DirectoryEmployee fromMap(const QJsonObject &o);
};

// One document that can be granted to a given employee.
struct GrantableDoc
{
    QString id;
    QString name;
    QString docType = QStringLiteral("doc");
    bool hasAccess = false;

    static GrantableDoc fromMap(const QJsonObject &o);
};

struct ShareFailure
{
    QString name;
    QString message;
    bool operator==(const ShareFailure &) const = default;
};

// The outcome of a grant.
struct ShareSummary
{
    qint64 granted = 0; // "granted", else "shared"
    qint64 skippedExisting = 0;
    qint64 skippedNoEmail = 0;
    bool anyNotified = false;
    QList<ShareFailure> failures;

    static ShareSummary fromMap(const QJsonObject &o);
};

struct ErpDocumentPage
{
    QList<ErpDocument> rows;
    qint64 totalCount = 0;
};

struct BulkDeleteResult
{
    qint64 deleted = 0;
    qint64 failed = 0;
};

struct BulkRevokeResult
{
    qint64 revoked = 0;
    qint64 failed = 0;
};

struct DocumentPermissions
{
    QList<ErpPermission> perms;
    bool synced = false;
};

struct SharedWithMe
{
    QList<SharedDocItem> items;
    bool linked = false;
};

} // namespace kv
