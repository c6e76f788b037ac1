/*
 * Serves a document-sharing API from lists held in memory: employees, accounts, documents and
 * permissions. reset() fills them; handle() turns the bearer token into an account and the path
 * into segments, and route() passes both to one method per endpoint. Access is decided from two
 * facts, who owns a document and which e-mail addresses hold a permission on it, so people are
 * matched by address rather than by employee id. Creating, sharing, revoking and deleting change
 * the lists directly, and later requests see the result.
 */
#include "erp_handler.h"

#include "gotrue_handler.h"
#include "iso_time.h"
#include "text_bounds.h"

#include <QJsonArray>
#include <QUrl>

namespace kv::devbackend {

namespace {

// Errors here are nested as {"error": {"message": …}}, and each refusal in this handler is built
// through this function.
HttpReply failure(int status, const QString &message)
{
    return HttpReply::json(status, QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}});
}

HttpReply notFound()
{
    return failure(404, QStringLiteral("Không tìm thấy tài liệu"));
}

HttpReply forbidden()
{
    return failure(403, QStringLiteral("Bạn không có quyền với tài liệu này"));
}

HttpReply nameTooLong()
{
    return failure(400, QStringLiteral("Tên tài liệu dài quá %1 ký tự").arg(kMaxNameChars));
}

// Gives nullopt for an empty body, malformed JSON or a top-level array. route() makes this check
// for each POST and PATCH, which is why the methods behind it dereference a second call without
// testing it.
std::optional<QJsonObject> bodyObject(const HttpRequest &request)
{
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Reads a list of ids leniently: a value that is not an array gives an empty list, and entries
// that are not strings are dropped, so ["a", 1, "b"] gives a and b. Order and duplicates are kept.
QStringList texts(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        if (e.isString())
            out.append(e.toString());
    return out;
}

// The comparison is exact and case-sensitive; share(), bulkGrant() and changeRole() use it to keep
// other roles out of m_permissions.
bool validRole(const QString &role)
{
    return role == QLatin1String("reader") || role == QLatin1String("commenter") || role == QLatin1String("writer");
}

QString link(const ErpHandler::Document &d)
{
    return QStringLiteral("https://docs.google.com/%1/d/%2/edit")
        .arg(d.docType == QLatin1String("sheet") ? QStringLiteral("spreadsheets") : QStringLiteral("document"), d.id);
}

} // namespace

// Replaces all four lists and restarts the id counter, so a run of requests after a reset yields
// the same new ids each time. Employee pointers obtained earlier are no longer valid afterwards.
void ErpHandler::reset()
{
    const QString created = QStringLiteral("2026-01-05T08:00:00Z");
    // Fills an Employee by position, so each row needs eight strings in this order: id, code,
    // name, department, department id, work e-mail, personal e-mail, status. A shorter row would
    // read past the end of the list.
    const auto row = [](std::initializer_list<const char *> f) {
        QStringList v;
        for (const char *x : f)
            v.append(QString::fromUtf8(x));
        return Employee{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    };
    // The last two rows cover the special cases: e-012 has only a personal address, and e-020 has
    // no address and is no longer active. Addresses stay in lower case because a caller's e-mail
    // is lower-cased before it is compared with them.
    m_employees = {
        row({"e-001", "NV001", "Nguyễn Văn An", "Ban Giám đốc", "dep-bgd", "an.nguyen@kestrovane.local", "", "active"}),
        row({"e-002", "NV002", "Trần Thị Bình", "Phòng Kinh doanh", "dep-kd", "binh.tran@kestrovane.local", "", "active"}),
        row({"e-003", "NV003", "Lê Văn Cường", "Phòng Kỹ thuật", "dep-kt", "cuong.le@kestrovane.local", "", "active"}),
        row({"e-004", "NV004", "Phạm Thị Dung", "Phòng Kinh doanh", "dep-kd", "dung.pham@kestrovane.local", "", "active"}),
        row({"e-005", "NV005", "Hoàng Minh Đức", "Phòng Kỹ thuật", "dep-kt", "duc.hoang@kestrovane.local", "", "active"}),
        row({"e-012", "NV012", "Ngô Thanh Phúc", "Phòng Kế toán", "dep-ktoan", "", "phuc.ngo.home@example.com", "active"}),
        row({"e-020", "NV020", "Đặng Thu Hà", "Phòng Kế toán", "dep-ktoan", "", "", "former"}),
    };
    // ERP accounts by their sign-in e-mail; every other account of the backend is refused (403).
    m_accounts.clear();
    // The second value is the manager flag, and this is the one account that has it. Keys must be
    // lower case, or handle() would not find them.
    m_accounts.insert(QStringLiteral("an.nguyen@kestrovane.local"), {QStringLiteral("e-001"), true});
    m_accounts.insert(QStringLiteral("binh.tran@kestrovane.local"), {QStringLiteral("e-002"), false});
    m_accounts.insert(QStringLiteral("cuong.le@kestrovane.local"), {QStringLiteral("e-003"), false});
    m_accounts.insert(QStringLiteral("dung.pham@kestrovane.local"), {QStringLiteral("e-004"), false});
    // An account without an employee: it may sign in, but "me" reports a null employee and
    // "me/documents" reports linked as false.
    m_accounts.insert(QStringLiteral("hoa.huynh@kestrovane.local"), {std::nullopt, false});

    m_documents.clear();
    m_permissions.clear();
    // One counter serves documents and permissions alike: after a reset, creating a document and
    // then sharing it gives doc-new-1 and perm-new-2.
    m_nextId = 1;
    const QString an = QStringLiteral("an.nguyen@kestrovane.local");
    const QString binh = QStringLiteral("binh.tran@kestrovane.local");
    // With the three documents below, a manager sees 37, more than the default page of 30, so the
    // list needs a second page. Numbers divisible by three become sheets.
    for (int i = 1; i <= 34; ++i)
        m_documents.append({QStringLiteral("doc-an-%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Báo cáo tuần %1").arg(i),
                            i % 3 == 0 ? QStringLiteral("sheet") : QStringLiteral("doc"), an, created});
    m_documents.append({QStringLiteral("doc-binh-1"), QStringLiteral("Kế hoạch kinh doanh quý 3"), QStringLiteral("doc"), binh, created});
    m_documents.append({QStringLiteral("doc-binh-2"), QStringLiteral("Bảng giá 2026"), QStringLiteral("sheet"), binh, created});
    m_documents.append({QStringLiteral("doc-cuong-1"), QStringLiteral("Sơ đồ hệ thống"), QStringLiteral("doc"),
                        QStringLiteral("cuong.le@kestrovane.local"), created});
    m_permissions.append({QStringLiteral("perm-1"), QStringLiteral("doc-binh-1"), an, QStringLiteral("writer"), created, QStringLiteral("e-001")});
    m_permissions.append({QStringLiteral("perm-2"), QStringLiteral("doc-binh-1"), QStringLiteral("cuong.le@kestrovane.local"),
                          QStringLiteral("reader"), created, QStringLiteral("e-003")});
    m_permissions.append({QStringLiteral("perm-3"), QStringLiteral("doc-an-01"), binh, QStringLiteral("commenter"), created, QStringLiteral("e-002")});
    // Belongs to an address that no employee has, so there is no employee id; persons() lists such
    // an address as an outsider.
    m_permissions.append({QStringLiteral("perm-4"), QStringLiteral("doc-binh-2"), QStringLiteral("doi.tac@example.com"),
                          QStringLiteral("reader"), created, std::nullopt});
}

// A request without a valid user gets 401, and a known user without an ERP account gets 403, both
// before the path is looked at.
HttpReply ErpHandler::handle(const HttpRequest &request, const QByteArray &rawRoute)
{
    const std::optional<AuthContext> user = m_auth.bearerUser(request);
    if (!user)
        return failure(401, QString());
    const QString email = m_auth.emailOf(user->uid).toLower();
    if (!m_accounts.contains(email))
        return failure(403, QStringLiteral("Tài khoản chưa được cấp quyền trên ERP"));
    // The path is split before it is decoded, so an escaped slash (%2F) inside an id stays in its
    // segment instead of starting a new one.
    QStringList segments;
    for (const QByteArray &part : rawRoute.split('/'))
        segments.append(QUrl::fromPercentEncoding(part));
    return route(request, Caller{email, m_accounts.value(email)}, segments);
}

HttpReply ErpHandler::route(const HttpRequest &request, const Caller &caller, const QStringList &seg)
{
    const QString &m = request.method;
    // Matches the method, the number of segments and each segment exactly; "*" accepts any one
    // segment, which the handler then takes from seg by its index.
    const auto is = [&](const char *method, std::initializer_list<const char *> parts) {
        if (m != QLatin1String(method) || seg.size() != qsizetype(parts.size()))
            return false;
        qsizetype i = 0;
        for (const char *p : parts) {
            if (*p != '*' && seg[i] != QLatin1String(p))
                return false;
            ++i;
        }
        return true;
    };
    // Bodies are checked before a route is matched, so a POST or PATCH with bad JSON gets 400 even
    // on an unknown path. Bodies of other methods are ignored.
    const bool bodyRoute = m == QLatin1String("POST") || m == QLatin1String("PATCH");
    const std::optional<QJsonObject> body = bodyRoute ? bodyObject(request) : std::nullopt;
    if (bodyRoute && !body)
        return failure(400, QStringLiteral("Dữ liệu gửi lên không hợp lệ"));
    // Covers each path under "access" whatever its method, known or not. persons(),
    // personDocuments() and grantable() take no caller and rely on this check, so they must not be
    // reached by another route.
    const bool managerRoute = !seg.isEmpty() && seg[0] == QLatin1String("access");
    if (managerRoute && !caller.manager())
        return failure(403, QStringLiteral("Chỉ người quản lý mới xem được phân quyền"));

    if (is("GET", {"me"})) {
        QJsonObject o{{QStringLiteral("email"), caller.email}, {QStringLiteral("can_manage_all"), caller.manager()},
                      {QStringLiteral("role"), caller.manager() ? QStringLiteral("manager") : QStringLiteral("staff")}};
        // Stays null both for an account without an employee id and for an id that is not in the
        // list; either way the reply holds a JSON null.
        const Employee *e = caller.account.employeeId ? employee(*caller.account.employeeId) : nullptr;
        o.insert(QStringLiteral("employee"), e ? QJsonValue(QJsonObject{{QStringLiteral("id"), e->id}, {QStringLiteral("name"), e->name}})
                                               : QJsonValue(QJsonValue::Null));
        return HttpReply::json(200, o);
    }
    if (is("GET", {"integration", "status"}))
        return HttpReply::json(200, QJsonObject{{QStringLiteral("connected"), true},
                                                {QStringLiteral("email"), QStringLiteral("he-thong@kestrovane.local")}});
    if (is("GET", {"documents"}))
        return listDocuments(request, caller);
    if (is("POST", {"documents"}))
        return createDocument(request, caller);
    // The fixed name cannot be taken for a document id here, because the two-segment "*" routes on
    // documents are PATCH and DELETE only. Adding a POST one would make the order of these tests
    // matter.
    if (is("POST", {"documents", "bulk-delete"}))
        return deleteDocuments(texts(body->value(QStringLiteral("documentIds"))), caller, true);
    if (is("POST", {"documents", "bulk-grant"}))
        return bulkGrant(request, caller);
    if (is("PATCH", {"documents", "*"}))
        return renameDocument(request, caller, seg[1]);
    if (is("DELETE", {"documents", "*"}))
        return deleteDocuments({seg[1]}, caller, false);
    if (is("GET", {"documents", "*", "permissions"}))
        return permissionsOf(caller, seg[1]);
    if (is("POST", {"documents", "*", "permissions"}))
        return share(request, caller, seg[1]);
    if (is("PATCH", {"permissions", "*"}))
        return changeRole(request, caller, seg[1]);
    // Single and bulk calls share one method; the last argument decides whether a refusal becomes
    // the reply itself or an entry in a list of failures.
    if (is("DELETE", {"permissions", "*"}))
        return revoke({seg[1]}, caller, false);
    if (is("POST", {"permissions", "bulk-revoke"}))
        return revoke(texts(body->value(QStringLiteral("permissionIds"))), caller, true);
    if (is("GET", {"me", "documents"}))
        return sharedWithMe(caller);
    if (is("GET", {"access", "persons"}))
        return persons();
    if (is("GET", {"access", "person-documents"}))
        return personDocuments(request);
    if (is("GET", {"access", "grantable"}))
        return grantable(request);
    if (is("GET", {"directory", "employees"}))
        return directory();
    return failure(404, QStringLiteral("Không tìm thấy"));
}

// A permission the caller may not change: 403 to a reader of its document, 404 to anyone else, so that
// other people's permission ids cannot be probed.
HttpReply ErpHandler::permissionRefusal(const Caller &caller, const Permission &p) const
{
    // Called once canManage() has failed, so canRead() can only succeed here through a permission
    // the caller holds. A permission whose document is not found also ends in 404.
    for (const Document &d : m_documents)
        if (d.id == p.documentId && canRead(caller, d))
            return forbidden();
    return notFound();
}

// Owners are compared by exact text. This works for new documents because createDocument() stores
// the caller's e-mail in the same lower-cased form that is compared here.
bool ErpHandler::canManage(const Caller &caller, const Document &d) const
{
    return caller.manager() || d.ownerEmail == caller.email;
}

// A permission of any role is enough to read, and no role gives more than that: a writer still
// fails canManage() and gets 403 when renaming or sharing.
bool ErpHandler::canRead(const Caller &caller, const Document &d) const
{
    if (canManage(caller, d))
        return true;
    for (const Permission &p : m_permissions)
        if (p.documentId == d.id && p.email == caller.email)
            return true;
    return false;
}

// The pointer leads into m_employees and lasts until that list is changed. Former employees are
// found too; only directory() filters by status.
const ErpHandler::Employee *ErpHandler::employee(const QString &id) const
{
    for (const Employee &e : m_employees)
        if (e.id == id)
            return &e;
    return nullptr;
}

// The work address wins and the personal one is the fallback. The result is empty when both are,
// as for e-020, so callers must handle an empty string before they match permissions with it.
QString ErpHandler::emailOf(const Employee &e) const
{
    return e.workEmail.isEmpty() ? e.personalEmail : e.workEmail;
}

// share_count is counted anew on each call, so it follows grants and revocations without being
// stored. The owner is not included.
QJsonObject ErpHandler::documentJson(const Document &d) const
{
    int shares = 0;
    for (const Permission &p : m_permissions)
        if (p.documentId == d.id)
            ++shares;
    return QJsonObject{{QStringLiteral("id"), d.id},
                       {QStringLiteral("name"), d.name},
                       {QStringLiteral("doc_type"), d.docType},
                       {QStringLiteral("web_view_link"), link(d)},
                       {QStringLiteral("created_by"), d.ownerEmail},
                       {QStringLiteral("created_by_email"), d.ownerEmail},
                       {QStringLiteral("created_at"), d.createdAt},
                       {QStringLiteral("share_count"), shares}};
}

// A manager pages through all documents, others through their own only; documents shared with the
// caller come from sharedWithMe() instead. The search text is matched anywhere in the name,
// ignoring case.
HttpReply ErpHandler::listDocuments(const HttpRequest &request, const Caller &caller) const
{
    const QString q = request.queryValue(QStringLiteral("q")).toLower();
    // A missing or unreadable number converts to 0, which means the first page here and the
    // default size of 30 below; sizes above 100 are cut to 100.
    const int page = qMax(0, request.queryValue(QStringLiteral("page")).toInt());
    int pageSize = request.queryValue(QStringLiteral("pageSize")).toInt();
    pageSize = pageSize <= 0 ? 30 : qMin(pageSize, 100);
    QJsonArray rows;
    int total = 0;
    for (const Document &d : m_documents) {
        if (!canManage(caller, d) || (!q.isEmpty() && !d.name.toLower().contains(q)))
            continue;
        // total is the index of this match among all matches, and it keeps growing outside the
        // page so that totalCount is complete. With 37 matches, page 1 of size 30 holds indexes 30
        // to 36, seven rows.
        if (total >= page * pageSize && total < (page + 1) * pageSize)
            rows.append(documentJson(d));
        ++total;
    }
    return HttpReply::json(200, QJsonObject{{QStringLiteral("rows"), rows}, {QStringLiteral("totalCount"), total}});
}

// The name is trimmed before it is tested, so one made of blanks is refused as empty. Its length
// is QString::size(), which counts UTF-16 units.
HttpReply ErpHandler::createDocument(const HttpRequest &request, const Caller &caller)
{
    const QJsonObject body = *bodyObject(request);
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    const QString type = body.value(QStringLiteral("docType")).toString();
    if (name.isEmpty() || (type != QLatin1String("doc") && type != QLatin1String("sheet")))
        return failure(400, QStringLiteral("Tên hoặc loại tài liệu không hợp lệ"));
    if (name.size() > kMaxNameChars)
        return nameTooLong();
    const Document d{QStringLiteral("doc-new-%1").arg(m_nextId++), name, type, caller.email, nowTimestamp()};
    // New documents go to the front, so they come first on page 0, and rows on later pages move
    // down by one.
    m_documents.prepend(d);
    return HttpReply::json(201, documentJson(d));
}

// Works on the stored document through a reference. Access is checked before the name, so a caller
// without rights gets 403 or 404 even when the name is invalid too.
HttpReply ErpHandler::renameDocument(const HttpRequest &request, const Caller &caller, const QString &id)
{
    const QString name = bodyObject(request)->value(QStringLiteral("name")).toString().trimmed();
    for (Document &d : m_documents) {
        if (d.id != id)
            continue;
        if (!canManage(caller, d))
            return canRead(caller, d) ? forbidden() : notFound();
        if (name.isEmpty())
            return failure(400, QStringLiteral("Tên tài liệu không được để trống"));
        if (name.size() > kMaxNameChars)
            return nameTooLong();
        d.name = name;
        return HttpReply::json(200, documentJson(d));
    }
    return notFound();
}

// In bulk mode each id is handled on its own: refusals are collected and the rest still go
// through, with status 200. An id listed twice is deleted once and then reported as a failure,
// since it is no longer found.
HttpReply ErpHandler::deleteDocuments(const QStringList &ids, const Caller &caller, bool bulk)
{
    int deleted = 0;
    QJsonArray failures;
    for (const QString &id : ids) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < m_documents.size(); ++i)
            if (m_documents[i].id == id)
                at = i;
        if (at < 0 || !canManage(caller, m_documents[at])) {
            // A single call tells a reader 403 and hides the document from others with 404;
            // testing at < 0 first keeps the index valid for canRead(). In bulk mode both cases
            // share one message.
            if (!bulk)
                return at < 0 || !canRead(caller, m_documents[at]) ? notFound() : forbidden();
            failures.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("message"), QStringLiteral("Không có quyền xoá")}});
            continue;
        }
        m_documents.removeAt(at);
        // Permissions go with their document, so none is left pointing to a missing one. The
        // comparison uses the id from the request, because the document that held the same id has
        // just been removed.
        m_permissions.removeIf([&](const Permission &p) { return p.documentId == id; });
        ++deleted;
    }
    if (!bulk)
        return HttpReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    return HttpReply::json(200, QJsonObject{{QStringLiteral("deleted"), deleted}, {QStringLiteral("failures"), failures}});
}

// Seeing who has access needs the right to manage: a person who merely holds a permission gets
// 403, and a caller without one gets the same 404 as for an unknown id.
HttpReply ErpHandler::permissionsOf(const Caller &caller, const QString &id) const
{
    for (const Document &d : m_documents) {
        if (d.id != id)
            continue;
        if (!canManage(caller, d))
            return canRead(caller, d) ? forbidden() : notFound();
        QJsonArray perms;
        for (const Permission &p : m_permissions) {
            if (p.documentId != id)
                continue;
            // Employee id and name are both null for an outside address, so a client has to fall
            // back on the e-mail, which is present for each permission.
            const Employee *e = p.employeeId ? employee(*p.employeeId) : nullptr;
            perms.append(QJsonObject{{QStringLiteral("id"), p.id},
                                     {QStringLiteral("document_id"), p.documentId},
                                     {QStringLiteral("employee_id"), e ? QJsonValue(e->id) : QJsonValue()},
                                     {QStringLiteral("employee_name"), e ? QJsonValue(e->name) : QJsonValue()},
                                     {QStringLiteral("email"), p.email},
                                     {QStringLiteral("role"), p.role},
                                     {QStringLiteral("granted_at"), p.grantedAt}});
        }
        return HttpReply::json(200, QJsonObject{{QStringLiteral("perms"), perms}, {QStringLiteral("synced"), true}});
    }
    return notFound();
}

// Gives one employee access to one document and counts the outcome in summary: each call raises
// exactly one of granted, skippedExisting and skippedNoEmail. Callers must have checked the role
// and the right to manage the document, as nothing here does.
void ErpHandler::grant(const Document &d, const Employee &e, const QString &role, QJsonObject &summary,
                       QJsonArray &failures)
{
    const QString email = emailOf(e);
    const auto bump = [&](const char *key) {
        summary.insert(QLatin1String(key), summary.value(QLatin1String(key)).toInt() + 1);
    };
    // Has to come first: permissions are stored and matched by address, so without one there is
    // nothing to grant.
    if (email.isEmpty()) {
        bump("skippedNoEmail");
        return;
    }
    // An existing permission is left as it is even when the role differs: sharing as writer with a
    // present reader leaves a reader. Roles change through changeRole() only.
    for (const Permission &p : m_permissions)
        if (p.documentId == d.id && p.email == email) {
            bump("skippedExisting");
            return;
        }
    // The owner has full access without a permission, so they count as already having it. This
    // keeps an owner's document out of their own shared list.
    if (d.ownerEmail == email) {
        bump("skippedExisting");
        return;
    }
    m_permissions.append({QStringLiteral("perm-new-%1").arg(m_nextId++), d.id, email, role, nowTimestamp(), e.id});
    bump("granted");
    // Set on the first grant and never cleared, so it stays false when everyone was skipped.
    summary.insert(QStringLiteral("anyNotified"), true);
    Q_UNUSED(failures);
}

// Shares one document with several employees. The role is tested before the document is looked up,
// so a bad role gives 400 even for an unknown id.
HttpReply ErpHandler::share(const HttpRequest &request, const Caller &caller, const QString &id)
{
    const QJsonObject body = *bodyObject(request);
    const QString role = body.value(QStringLiteral("role")).toString();
    if (!validRole(role))
        return failure(400, QStringLiteral("Quyền không hợp lệ"));
    for (const Document &d : m_documents) {
        if (d.id != id)
            continue;
        if (!canManage(caller, d))
            return canRead(caller, d) ? forbidden() : notFound();
        QJsonObject summary{{QStringLiteral("granted"), 0}, {QStringLiteral("skippedExisting"), 0},
                            {QStringLiteral("skippedNoEmail"), 0}, {QStringLiteral("anyNotified"), false}};
        QJsonArray failures;
        const Document doc = d;
        // Each employee is handled independently and the reply is 200 even if none was granted.
        // For doc-an-01 with e-004, e-004, e-020 and the unknown e-999 the fresh data gives
        // granted 1, skippedExisting 1 for the repeat, skippedNoEmail 1 and one failure.
        for (const QString &employeeId : texts(body.value(QStringLiteral("employeeIds")))) {
            if (const Employee *e = employee(employeeId))
                grant(doc, *e, role, summary, failures);
            else
                failures.append(QJsonObject{{QStringLiteral("name"), employeeId}, {QStringLiteral("message"), QStringLiteral("Không tìm thấy nhân sự")}});
        }
        // Inserted after the loop because a QJsonObject keeps its own copy of the array; entries
        // added to failures later would not appear in it.
        summary.insert(QStringLiteral("failures"), failures);
        return HttpReply::json(200, summary);
    }
    return notFound();
}

// The reverse of share(): one employee, many documents. An unknown or missing employee fails the
// whole request with 400, whereas share() reports it as one failure among others.
HttpReply ErpHandler::bulkGrant(const HttpRequest &request, const Caller &caller)
{
    const QJsonObject body = *bodyObject(request);
    const QString role = body.value(QStringLiteral("role")).toString();
    const Employee *e = employee(body.value(QStringLiteral("employeeId")).toString());
    if (!validRole(role) || !e)
        return failure(400, QStringLiteral("Yêu cầu không hợp lệ"));
    QJsonObject summary{{QStringLiteral("granted"), 0}, {QStringLiteral("skippedExisting"), 0},
                        {QStringLiteral("skippedNoEmail"), 0}, {QStringLiteral("anyNotified"), false}};
    QJsonArray failures;
    for (const QString &id : texts(body.value(QStringLiteral("documentIds")))) {
        const Document *found = nullptr;
        for (const Document &d : m_documents)
            if (d.id == id)
                found = &d;
        // Unknown documents and those the caller may not manage get the same message, so the reply
        // does not tell them apart. The "name" field carries the requested id.
        if (!found || !canManage(caller, *found)) {
            failures.append(QJsonObject{{QStringLiteral("name"), id}, {QStringLiteral("message"), QStringLiteral("Không có quyền chia sẻ")}});
            continue;
        }
        const Document doc = *found;
        // For a manager granting e-002 access to doc-an-01, doc-an-02 and doc-binh-1 in the fresh
        // data, the first is already shared and the last is owned, giving granted 1 and
        // skippedExisting 2.
        grant(doc, *e, role, summary, failures);
    }
    summary.insert(QStringLiteral("failures"), failures);
    return HttpReply::json(200, summary);
}

// The right to change a role comes from the document, not from the permission. With perm-3 on
// doc-an-01, its own recipient gets 403, and an account that cannot read the document gets 404.
HttpReply ErpHandler::changeRole(const HttpRequest &request, const Caller &caller, const QString &id)
{
    const QString role = bodyObject(request)->value(QStringLiteral("role")).toString();
    if (!validRole(role))
        return failure(400, QStringLiteral("Quyền không hợp lệ"));
    for (Permission &p : m_permissions) {
        if (p.id != id)
            continue;
        for (const Document &d : m_documents)
            if (d.id == p.documentId && canManage(caller, d)) {
                p.role = role;
                return HttpReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
            }
        return permissionRefusal(caller, p);
    }
    return notFound();
}

// Follows the pattern of deleteDocuments(), with the right taken from the permission's document.
// Recipients cannot give up their own access here; they get 403, or a failure entry in bulk mode.
HttpReply ErpHandler::revoke(const QStringList &ids, const Caller &caller, bool bulk)
{
    int revoked = 0;
    QJsonArray failures;
    for (const QString &id : ids) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < m_permissions.size(); ++i)
            if (m_permissions[i].id == id)
                at = i;
        // Stays false when the permission is unknown or its document is not found, so both are
        // refused like a missing right.
        bool allowed = false;
        if (at >= 0)
            for (const Document &d : m_documents)
                if (d.id == m_permissions[at].documentId && canManage(caller, d))
                    allowed = true;
        if (!allowed) {
            if (!bulk)
                return at < 0 ? notFound() : permissionRefusal(caller, m_permissions[at]);
            failures.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("message"), QStringLiteral("Không có quyền thu hồi")}});
            continue;
        }
        // Shifts the later entries, which is why the index is searched again for each id. An id
        // given twice is revoked once and then listed as a failure.
        m_permissions.removeAt(at);
        ++revoked;
    }
    if (!bulk)
        return HttpReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    return HttpReply::json(200, QJsonObject{{QStringLiteral("revoked"), revoked}, {QStringLiteral("failures"), failures}});
}

// Lists by the caller's e-mail, so an account without an employee can still have items; "linked"
// only tells whether the account has an employee id. Items follow the order in which permissions
// were added.
HttpReply ErpHandler::sharedWithMe(const Caller &caller) const
{
    QJsonArray items;
    for (const Permission &p : m_permissions) {
        if (p.email != caller.email)
            continue;
        for (const Document &d : m_documents)
            if (d.id == p.documentId)
                items.append(QJsonObject{{QStringLiteral("permission_id"), p.id},
                                         {QStringLiteral("document_id"), d.id},
                                         {QStringLiteral("name"), d.name},
                                         {QStringLiteral("doc_type"), d.docType},
                                         {QStringLiteral("web_view_link"), link(d)},
                                         {QStringLiteral("role"), p.role},
                                         {QStringLiteral("shared_by_email"), d.ownerEmail},
                                         {QStringLiteral("granted_at"), p.grantedAt}});
    }
    return HttpReply::json(200, QJsonObject{{QStringLiteral("linked"), caller.account.employeeId.has_value()},
                                            {QStringLiteral("items"), items}});
}

// Returns each employee, former ones included, and then each outside address that holds a
// permission. The fresh data gives seven employees and one outsider.
HttpReply ErpHandler::persons() const
{
    QJsonArray out;
    QStringList employeeEmails;
    const auto countFor = [this](const QString &email) {
        int n = 0;
        for (const Permission &p : m_permissions)
            if (!email.isEmpty() && p.email == email)
                ++n;
        return n;
    };
    for (const Employee &e : m_employees) {
        const QString email = emailOf(e);
        // Only the address that emailOf() picks is remembered. A permission on the personal
        // address of someone who also has a work address would therefore be listed as an outsider.
        employeeEmails.append(email);
        out.append(QJsonObject{{QStringLiteral("key"), e.id},
                               {QStringLiteral("employee_id"), e.id},
                               {QStringLiteral("name"), e.name},
                               {QStringLiteral("employee_code"), e.code},
                               {QStringLiteral("department"), e.department},
                               {QStringLiteral("work_email"), e.workEmail.isEmpty() ? QJsonValue() : QJsonValue(e.workEmail)},
                               {QStringLiteral("personal_email"), e.personalEmail.isEmpty() ? QJsonValue() : QJsonValue(e.personalEmail)},
                               {QStringLiteral("status"), e.status},
                               {QStringLiteral("doc_count"), countFor(email)}});
    }
    // Keeps one entry per address, in order of first permission. These rows have no employee_id
    // and use the address as key, which is what personDocuments() accepts as "email".
    QStringList outsiders;
    for (const Permission &p : m_permissions)
        if (!employeeEmails.contains(p.email) && !outsiders.contains(p.email))
            outsiders.append(p.email);
    for (const QString &email : outsiders)
        out.append(QJsonObject{{QStringLiteral("key"), email},
                               {QStringLiteral("name"), email},
                               {QStringLiteral("status"), QStringLiteral("active")},
                               {QStringLiteral("doc_count"), countFor(email)}});
    return HttpReply::json(200, out);
}

// An employeeId takes precedence over an email given with it. If the employee is unknown or has no
// address, the e-mail becomes empty and the reply is an empty array with status 200, not an error.
HttpReply ErpHandler::personDocuments(const HttpRequest &request) const
{
    QString email = request.queryValue(QStringLiteral("email"));
    const QString employeeId = request.queryValue(QStringLiteral("employeeId"));
    if (!employeeId.isEmpty()) {
        const Employee *e = employee(employeeId);
        email = e ? emailOf(*e) : QString();
    }
    QJsonArray out;
    for (const Permission &p : m_permissions) {
        if (email.isEmpty() || p.email != email)
            continue;
        for (const Document &d : m_documents)
            if (d.id == p.documentId)
                out.append(QJsonObject{{QStringLiteral("permission_id"), p.id},
                                       {QStringLiteral("document_id"), d.id},
                                       {QStringLiteral("name"), d.name},
                                       {QStringLiteral("doc_type"), d.docType},
                                       {QStringLiteral("web_view_link"), link(d)},
                                       {QStringLiteral("role"), p.role},
                                       {QStringLiteral("email"), p.email},
                                       {QStringLiteral("trashed"), false}});
    }
    return HttpReply::json(200, out);
}

// Lists all documents for one employee, marking those they own or hold a permission on. These are
// the two cases grant() skips as existing, so the two must stay in step. For an employee without
// an address each entry shows no access, yet a grant would be skipped.
HttpReply ErpHandler::grantable(const HttpRequest &request) const
{
    const Employee *e = employee(request.queryValue(QStringLiteral("employeeId")));
    if (!e)
        return failure(404, QStringLiteral("Không tìm thấy nhân sự"));
    const QString email = emailOf(*e);
    QJsonArray out;
    for (const Document &d : m_documents) {
        bool has = d.ownerEmail == email;
        for (const Permission &p : m_permissions)
            if (p.documentId == d.id && p.email == email)
                has = true;
        out.append(QJsonObject{{QStringLiteral("id"), d.id}, {QStringLiteral("name"), d.name},
                               {QStringLiteral("doc_type"), d.docType}, {QStringLiteral("has_access"), has}});
    }
    return HttpReply::json(200, out);
}

// Open to each ERP account, not just managers, so it tells only whether an employee has a work or
// personal address and leaves the addresses out. Employees who are not active are skipped, which
// leaves six rows in the fresh data.
HttpReply ErpHandler::directory() const
{
    QJsonArray out;
    for (const Employee &e : m_employees) {
        if (e.status != QLatin1String("active"))
            continue;
        out.append(QJsonObject{{QStringLiteral("id"), e.id},
                               {QStringLiteral("employee_code"), e.code},
                               {QStringLiteral("name"), e.name},
                               {QStringLiteral("department"), e.department},
                               {QStringLiteral("department_id"), e.departmentId},
                               {QStringLiteral("has_work_email"), !e.workEmail.isEmpty()},
                               {QStringLiteral("has_personal_email"), !e.personalEmail.isEmpty()}});
    }
    return HttpReply::json(200, out);
}

} // namespace kv::devbackend
