/*
 * Handles one person's document access from two sides: PersonAccessState lists and revokes what
 * the person holds, and GrantDocsState offers documents and grants the selected ones at one role.
 * Both fetch through ErpDocumentsService, keep the records in m_list and derive the rows of m_rows
 * from them. m_busy holds off a second write while one is running. Each co_await is followed by a
 * gone(self) test, as the object may have been destroyed or closed meanwhile. grantMore() leaves
 * the picking to the grantMorePicker callback and reloads when it answers true.
 */
#include "features/documents/share/person_access_state.h"

#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/providers/search_keys.h"
#include "features/documents/share/doc_share_notices.h"
#include "features/documents/share_utils.h"

namespace kv {

PersonAccessState::PersonAccessState(PersonAccess person, QObject *parent)
    : QObject(parent), m_person(std::move(person)),
      m_rows(new SheetRows({"permId", "title", "subtitle", "docType", "link", "trashed"}, this))
{
}

// Missing and empty parts are skipped, so no stray separator appears: code "E7", no department and
// a work e-mail give "E7 · " and that e-mail.
QString PersonAccessState::details() const
{
    QStringList parts;
    const auto add = [&](const std::optional<QString> &v) {
        if (v && !v->isEmpty())
            parts << *v;
    };
    add(m_person.employeeCode);
    add(m_person.department);
    // An empty work e-mail counts as missing and gives way to the personal one.
    add(m_person.workEmail && !m_person.workEmail->isEmpty() ? m_person.workEmail : m_person.personalEmail);
    return parts.join(QStringLiteral(" · "));
}

void PersonAccessState::setBusy(bool on)
{
    m_busy = on;
    Q_EMIT busyChanged();
}

// Goes from false to true once and is not reset here, so the signal is sent at most once however
// many changes follow.
void PersonAccessState::markChanged()
{
    if (m_changed)
        return;
    m_changed = true;
    Q_EMIT changedChanged();
}

void PersonAccessState::say(const QString &message, bool error)
{
    if (toast)
        toast(message, error);
}

void PersonAccessState::load()
{
    loadTask();
}

// Empties the list and signals first, so old rows are not shown during the fetch. After a failure
// the list stays empty and m_loaded false, which also makes revokeAll() do nothing.
QCoro::Task<> PersonAccessState::loadTask()
{
    QPointer self(this);
    m_loaded = false;
    m_loadError.clear();
    m_list.clear();
    m_rows->setRows({});
    Q_EMIT loadChanged();
    std::optional<QString> employee = m_person.employeeId;
    std::optional<QString> email;
    // The service is asked by employee id or by e-mail, not both: a person without an employeeId
    // is looked up by key.
    if (!employee)
        email = m_person.key;
    Result<QList<PersonDocAccess>> r = co_await ErpDocumentsService::instance()->fetchPersonDocuments(employee, email);
    if (gone(self))
        co_return;
    if (!r) {
        m_loadError = cleanErrorMessage(r.error().message);
        Q_EMIT loadChanged();
        co_return;
    }
    m_list = r.value();
    QList<QVariantMap> rows;
    for (const PersonDocAccess &d : m_list)
        rows.append(QVariantMap{{QStringLiteral("permId"), d.permissionId},
                     {QStringLiteral("title"), d.trashed ? QString(d.name + QStringLiteral(" (đã xoá)")) : d.name},
                     {QStringLiteral("subtitle"), QString(QStringLiteral("Quyền ") + roleLabelVi(d.role) + QStringLiteral(" · ") + d.email)},
                     {QStringLiteral("docType"), d.docType},
                     {QStringLiteral("link"), d.webViewLink},
                     {QStringLiteral("trashed"), d.trashed}});
    m_loaded = true;
    m_rows->setRows(rows);
    Q_EMIT loadChanged();
}

void PersonAccessState::revokeOne(const QString &permissionId)
{
    revokeOneTask(permissionId);
}

// Removes the record locally after success instead of fetching the list again, as revokeAllTask()
// does.
QCoro::Task<> PersonAccessState::revokeOneTask(QString permissionId)
{
    if (m_busy)
        co_return;
    const auto at = std::find_if(m_list.cbegin(), m_list.cend(), [&](const PersonDocAccess &d) { return d.permissionId == permissionId; });
    if (at == m_list.cend())
        co_return;
    // Copied before the dialog, since a reload during the wait would leave the iterator pointing
    // into a replaced list.
    const QString docName = at->name;
    QPointer self(this);
    const bool yes = confirm ? co_await confirm(QStringLiteral("Thu hồi"),
                                                QStringLiteral("Thu hồi quyền của \"") + m_person.name + QStringLiteral("\" trên \"")
                                                    + docName + QStringLiteral("\"?"),
                                                QStringLiteral("Thu hồi quyền"))
                             : false;
    // m_busy is set only after the answer, so it is tested again here: another action may have
    // started while this dialog was open.
    if (gone(self) || !yes || m_busy)
        co_return;
    setBusy(true);
    Result<void> r = co_await ErpDocumentsService::instance()->revokePermission(permissionId);
    if (gone(self))
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
    } else {
        // Reached only when the service has revoked the permission; a refused or failed attempt
        // does not count as a change.
        markChanged();
        m_list.removeIf([&](const PersonDocAccess &d) { return d.permissionId == permissionId; });
        // Each removal shifts the rows below it, so the id is searched again until find() gives a
        // negative row.
        for (int row = m_rows->find("permId", permissionId); row >= 0; row = m_rows->find("permId", permissionId))
            m_rows->removeAt(row);
        Q_EMIT loadChanged();
        say(QStringLiteral("Đã thu hồi quyền trên \"") + docName + QLatin1Char('"'), false);
    }
    setBusy(false);
}

void PersonAccessState::revokeAll()
{
    revokeAllTask();
}

QCoro::Task<> PersonAccessState::revokeAllTask()
{
    // m_list is empty while a load runs and after a failed one, so only a completed load can be
    // revoked as a whole.
    if (!m_loaded || m_list.isEmpty() || m_busy)
        co_return;
    // Fixed before the dialog: the number the user confirms is the number of ids sent, even if the
    // list changes meanwhile.
    QStringList ids;
    for (const PersonDocAccess &d : m_list)
        ids << d.permissionId;
    QPointer self(this);
    const bool yes = confirm ? co_await confirm(QStringLiteral("Thu hồi tất cả"),
                                                QStringLiteral("Thu hồi TOÀN BỘ ") + QString::number(ids.size())
                                                    + QStringLiteral(" quyền của \"") + m_person.name
                                                    + QStringLiteral("\"? Dùng khi nhân sự nghỉ việc."),
                                                QStringLiteral("Thu hồi tất cả"))
                             : false;
    if (gone(self) || !yes || m_busy)
        co_return;
    setBusy(true);
    Result<BulkRevokeResult> r = co_await ErpDocumentsService::instance()->bulkRevokePermissions(ids);
    if (gone(self))
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        setBusy(false);
        co_return;
    }
    markChanged();
    QString text = QStringLiteral("Đã thu hồi ") + QString::number(r.value().revoked) + QStringLiteral(" quyền");
    // With 5 revoked and 2 failed the text is "Đã thu hồi 5 quyền · 2 lỗi", shown as an error;
    // with no failures the second part is absent.
    if (r.value().failed >= 1)
        text += QStringLiteral(" · ") + QString::number(r.value().failed) + QStringLiteral(" lỗi");
    say(text, r.value().failed >= 1);
    // Reloads because the reply is used only for its counts, which do not tell which permissions
    // remain. m_busy is held until the new list is in.
    co_await loadTask();
    if (!gone(self))
        setBusy(false);
}

void PersonAccessState::grantMore()
{
    grantMoreTask();
}

// Needs an employeeId, so a person known only by e-mail cannot be granted more from here. A false
// answer from the picker leaves the list and the changed flag alone.
QCoro::Task<> PersonAccessState::grantMoreTask()
{
    if (!m_person.employeeId || m_busy || !grantMorePicker)
        co_return;
    QPointer self(this);
    const bool granted = co_await grantMorePicker(*m_person.employeeId);
    if (gone(self) || !granted)
        co_return;
    markChanged();
    co_await loadTask();
}

// Looks the link up by permission id and opens the first match; with an unknown id or no openLink
// callback nothing happens.
void PersonAccessState::open(const QString &permissionId)
{
    for (const PersonDocAccess &d : m_list)
        if (d.permissionId == permissionId && openLink)
            return openLink(d.webViewLink);
}

// ---- grant picker ----

GrantDocsState::GrantDocsState(QString employeeId, QObject *parent)
    : QObject(parent), m_employeeId(std::move(employeeId)),
      m_rows(new SheetRows({"docId", "name", "docType", "typeLabel", "hasAccess", "selected"}, this))
{
}

// m_list is the unfiltered list, so the first text means there is nothing to offer and the second
// that the query hides it all.
QString GrantDocsState::emptyText() const
{
    return m_list.isEmpty() ? QStringLiteral("Không có tài liệu nào để cấp.") : QStringLiteral("Không tìm thấy tài liệu nào.");
}

// Builds the query and the name key anew on each call. The methods that loop over m_list pay this
// per document whenever a query is set.
bool GrantDocsState::visible(const GrantableDoc &d) const
{
    return m_query.isEmpty() || VnQuery::of(m_query).matches(VnKey::of(d.name));
}

// Replaces all rows. The selected column comes from m_selected, so a document picked, hidden by a
// query and shown again is still marked. selectionChanged goes out because selectableCount and
// allSelected depend on the filter.
void GrantDocsState::rebuild()
{
    QList<QVariantMap> rows;
    for (const GrantableDoc &d : m_list)
        if (visible(d))
            rows.append(QVariantMap{{QStringLiteral("docId"), d.id},
                         {QStringLiteral("name"), d.name},
                         {QStringLiteral("docType"), d.docType},
                         {QStringLiteral("typeLabel"), docTypeLabelVi(d.docType)},
                         {QStringLiteral("hasAccess"), d.hasAccess},
                         {QStringLiteral("selected"), m_selected.contains(d.id)}});
    m_rows->setRows(rows);
    Q_EMIT selectionChanged();
}

void GrantDocsState::setQuery(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    rebuild();
    Q_EMIT loadChanged();
}

// Documents the employee already has are shown but not counted, as they cannot be picked.
int GrantDocsState::selectableCount() const
{
    int n = 0;
    for (const GrantableDoc &d : m_list)
        n += visible(d) && !d.hasAccess ? 1 : 0;
    return n;
}

// False when nothing visible can be picked, so toggleAll() does not take an empty result for a
// full one.
bool GrantDocsState::allSelected() const
{
    bool any = false;
    for (const GrantableDoc &d : m_list) {
        if (!visible(d) || d.hasAccess)
            continue;
        any = true;
        if (!m_selected.contains(d.id))
            return false;
    }
    return any;
}

void GrantDocsState::setRole(const QString &role)
{
    // Any other value falls back to reader: "owner" becomes "reader", and if the role is already
    // reader no signal follows.
    const QString r = role == QLatin1String("writer") || role == QLatin1String("commenter") ? role : QStringLiteral("reader");
    if (r == m_role)
        return;
    m_role = r;
    Q_EMIT roleChanged();
}

void GrantDocsState::load()
{
    loadTask();
}

// Does not touch m_selected, so rebuild() marks earlier picks again after a reload.
QCoro::Task<> GrantDocsState::loadTask()
{
    QPointer self(this);
    m_loaded = false;
    m_loadError.clear();
    m_list.clear();
    m_rows->setRows({});
    Q_EMIT loadChanged();
    Result<QList<GrantableDoc>> r = co_await ErpDocumentsService::instance()->fetchGrantableDocuments(m_employeeId);
    if (gone(self))
        co_return;
    if (!r) {
        m_loadError = cleanErrorMessage(r.error().message);
        Q_EMIT loadChanged();
        co_return;
    }
    m_list = r.value();
    m_loaded = true;
    rebuild();
    Q_EMIT loadChanged();
}

// Ids not in the list and documents already accessible are ignored. m_selected and the row are
// changed together, since the row holds only a copy of the state.
void GrantDocsState::toggle(const QString &documentId)
{
    for (const GrantableDoc &d : m_list) {
        if (d.id != documentId || d.hasAccess)
            continue;
        const bool on = !m_selected.contains(documentId);
        if (on)
            m_selected.append(documentId);
        else
            m_selected.removeAll(documentId);
        m_rows->setRow(m_rows->find("docId", documentId), {{QStringLiteral("selected"), on}});
        Q_EMIT selectionChanged();
        return;
    }
}

void GrantDocsState::toggleAll()
{
    // Read before the loop, which changes the answer. Picks hidden by the query are left as they
    // are in both directions.
    const bool deselect = allSelected();
    for (const GrantableDoc &d : m_list) {
        if (!visible(d) || d.hasAccess)
            continue;
        if (deselect)
            m_selected.removeAll(d.id);
        else if (!m_selected.contains(d.id))
            m_selected.append(d.id);
        m_rows->setRow(m_rows->find("docId", d.id), {{QStringLiteral("selected"), !deselect}});
    }
    Q_EMIT selectionChanged();
}

void GrantDocsState::grant()
{
    grantTask();
}

QCoro::Task<> GrantDocsState::grantTask()
{
    if (m_selected.isEmpty() || m_busy)
        co_return;
    m_busy = true;
    Q_EMIT busyChanged();
    // The ids and role are copied so that changes made during the awaits cannot make the request
    // and the chat message disagree.
    const QStringList ids = m_selected;
    const QString role = m_role;
    QPointer self(this);
    Result<ShareSummary> r = co_await ErpDocumentsService::instance()->bulkGrantToDocuments(m_employeeId, ids, role);
    if (gone(self))
        co_return;
    if (!r) {
        m_busy = false;
        Q_EMIT busyChanged();
        if (toast)
            toast(cleanErrorMessage(r.error().message), true);
        co_return;
    }
    QList<SharedDocRef> refs;
    // Collects name and type for the message in list order. The link of these references is passed
    // as an empty string.
    for (const GrantableDoc &d : m_list)
        if (ids.contains(d.id))
            refs.append({d.id, d.name, d.docType, QString()});
    const QStringList recipients{m_employeeId};
    const int messaged = co_await sendDocShareMessages(refs, recipients, roleLabelVi(role));
    if (gone(self))
        co_return;
    const ShareSummary &s = r.value();
    // With 4 granted, 1 skipped as existing, 1 messaged and 2 failures the text is "Đã cấp 4 tài
    // liệu · 1 đã có · Đã nhắn tin báo · 2 lỗi", shown as an error.
    QString text = QStringLiteral("Đã cấp ") + QString::number(s.granted) + QStringLiteral(" tài liệu");
    if (s.skippedExisting >= 1)
        text += QStringLiteral(" · ") + QString::number(s.skippedExisting) + QStringLiteral(" đã có");
    if (s.skippedNoEmail >= 1)
        text += QStringLiteral(" · ") + QString::number(s.skippedNoEmail) + QStringLiteral(" thiếu email");
    if (messaged >= 1)
        text += QStringLiteral(" · Đã nhắn tin báo");
    if (!s.failures.isEmpty())
        text += QStringLiteral(" · ") + QString::number(s.failures.size()) + QStringLiteral(" lỗi");
    if (toast)
        toast(text, !s.failures.isEmpty());
    // Cleared before granted() is sent, so a handler of that signal finds the state no longer
    // busy. The signal follows any successful reply, even one that lists failures.
    m_busy = false;
    Q_EMIT busyChanged();
    Q_EMIT granted();
}

} // namespace kv
