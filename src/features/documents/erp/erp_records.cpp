/*
 * Reads the ERP's JSON objects into plain records through four small readers that check the type
 * of a value before using it. Each fromMap starts from a default-built record or fills one
 * directly, and a value that is missing or of the wrong type leaves a default, so bad fields never
 * fail a whole list. The service decides beforehand whether an answer has the right outer shape;
 * only the fields are handled here.
 */
#include "features/documents/erp/erp_records.h"

#include <QJsonArray>

#include <cmath>

namespace kv {

namespace erp {

// Only a JSON string is taken; a number or null gives the fallback, while an empty string is kept
// as it is.
QString text(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// An empty string counts as present; none means that the key was missing or not a string.
std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

qint64 count(const QJsonValue &v)
{
    // A number written as text, such as "5", is not converted and counts as 0.
    if (!v.isDouble())
        return 0;
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    const double d = std::trunc(v.toDouble());
    // The limit lies just under 2^53, about 9.007e15, up to which a double holds every whole
    // number exactly. It also keeps the cast below in range, so 1e16 gives 0.
    if (!std::isfinite(d) || d > 9.0e15 || d < -9.0e15)
        return 0;
    return qint64(d);
}

bool flag(const QJsonValue &v)
{
    return v.isBool() && v.toBool();
}

} // namespace erp

using erp::count;
using erp::flag;
using erp::optionalText;
using erp::text;

ErpDocument ErpDocument::fromMap(const QJsonObject &o)
{
    ErpDocument d;
    d.id = text(o, "id");
    d.name = text(o, "name");
    // The field's own initial value is the fallback, which keeps the default in one place, the
    // header. The other records do the same.
    d.docType = text(o, "doc_type", d.docType);
    d.webViewLink = text(o, "web_view_link");
    d.createdByEmail = optionalText(o, "created_by_email");
    d.shareCount = count(o.value(QLatin1String("share_count")));
    return d;
}

ErpActor ErpActor::fromMap(const QJsonObject &o)
{
    ErpActor a;
    a.canManageAll = flag(o.value(QLatin1String("can_manage_all")));
    const QJsonValue employee = o.value(QLatin1String("employee"));
    // A user without an employee record is normal here: the id stays none and the rest of the
    // actor is still read.
    if (employee.isObject())
        a.employeeId = optionalText(employee.toObject(), "id");
    return a;
}

IntegrationStatus IntegrationStatus::fromMap(const QJsonObject &o)
{
    return IntegrationStatus{flag(o.value(QLatin1String("connected")))};
}

SharedDocItem SharedDocItem::fromMap(const QJsonObject &o)
{
    SharedDocItem s;
    s.documentId = text(o, "document_id");
    s.name = text(o, "name");
    s.docType = text(o, "doc_type", s.docType);
    s.webViewLink = text(o, "web_view_link");
    s.role = text(o, "role", s.role);
    s.sharedByEmail = optionalText(o, "shared_by_email");
    return s;
}

PersonAccess PersonAccess::fromMap(const QJsonObject &o)
{
    PersonAccess p;
    p.key = text(o, "key");
    p.employeeId = optionalText(o, "employee_id");
    p.name = text(o, "name");
    p.employeeCode = optionalText(o, "employee_code");
    p.department = optionalText(o, "department");
    p.workEmail = optionalText(o, "work_email");
    p.personalEmail = optionalText(o, "personal_email");
    p.status = text(o, "status", p.status);
    p.docCount = count(o.value(QLatin1String("doc_count")));
    return p;
}

PersonDocAccess PersonDocAccess::fromMap(const QJsonObject &o)
{
    PersonDocAccess p;
    p.permissionId = text(o, "permission_id");
    p.name = text(o, "name");
    p.docType = text(o, "doc_type", p.docType);
    p.webViewLink = text(o, "web_view_link");
    p.role = text(o, "role", p.role);
    p.email = text(o, "email");
    p.trashed = flag(o.value(QLatin1String("trashed")));
    return p;
}

ErpPermission ErpPermission::fromMap(const QJsonObject &o)
{
    ErpPermission p;
    p.id = text(o, "id");
    p.documentId = text(o, "document_id");
    p.employeeId = optionalText(o, "employee_id");
    p.employeeName = optionalText(o, "employee_name");
    p.email = text(o, "email");
    p.role = text(o, "role", p.role);
    if (const std::optional<QString> at = optionalText(o, "granted_at")) {
        const QDateTime t = QDateTime::fromString(*at, Qt::ISODateWithMs);
        // An unreadable time leaves the field empty but keeps the permission in the list.
        if (t.isValid())
            p.grantedAt = t;
    }
    return p;
}

DirectoryEmployee DirectoryEmployee::fromMap(const QJsonObject &o)
{
    DirectoryEmployee e;
    e.id = text(o, "id");
    e.employeeCode = text(o, "employee_code");
    e.name = text(o, "name");
    e.department = optionalText(o, "department");
    e.departmentId = optionalText(o, "department_id");
    e.hasWorkEmail = flag(o.value(QLatin1String("has_work_email")));
    e.hasPersonalEmail = flag(o.value(QLatin1String("has_personal_email")));
    return e;
}

GrantableDoc GrantableDoc::fromMap(const QJsonObject &o)
{
    GrantableDoc g;
    g.id = text(o, "id");
    g.name = text(o, "name");
    g.docType = text(o, "doc_type", g.docType);
    g.hasAccess = flag(o.value(QLatin1String("has_access")));
    return g;
}

ShareSummary ShareSummary::fromMap(const QJsonObject &o)
{
    ShareSummary s;
    const QJsonValue granted = o.value(QLatin1String("granted"));
    // The second key is used only when the first is missing or null: {"shared":4} gives 4, but
    // {"granted":0,"shared":4} gives 0.
    s.granted = count(granted.isUndefined() || granted.isNull() ? o.value(QLatin1String("shared")) : granted);
    s.skippedExisting = count(o.value(QLatin1String("skippedExisting")));
    s.skippedNoEmail = count(o.value(QLatin1String("skippedNoEmail")));
    s.anyNotified = flag(o.value(QLatin1String("anyNotified")));
    // toArray() gives an empty array for anything else, so a missing list means no failures.
    // Entries that are not objects are skipped.
    for (const QJsonValue &f : o.value(QLatin1String("failures")).toArray()) {
        if (!f.isObject())
            continue;
        const QJsonObject fo = f.toObject();
        // The default text replaces a missing message, not an empty one.
        s.failures.append({text(fo, "name"), text(fo, "message", QStringLiteral("Lỗi không rõ"))});
    }
    return s;
}

} // namespace kv
