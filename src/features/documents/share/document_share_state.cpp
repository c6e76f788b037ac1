/*
 * Keeps one document's permission list in step with the ERP through coroutines that call
 * ErpDocumentsService. m_list holds the records, m_perms the rows shown for them and m_marked the
 * ids picked for revoking, so a change has to reach each copy it concerns. A role change or single
 * revoke patches these copies after the service succeeds, while bulkRevokeTask() and shareTask()
 * run loadTask() again. The object can be destroyed or closed during a co_await, so gone(self) is
 * tested after each one before members are used.
 */
#include "features/documents/share/document_share_state.h"

#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/share_utils.h"

#include <QPointer>

namespace kv {

namespace {
QString displayName(const ErpPermission &p)
{
    return p.employeeName ? *p.employeeName : p.email;
}

QVariantMap permissionRow(const ErpPermission &p, bool marked)
{
    return {{QStringLiteral("permId"), p.id},
            {QStringLiteral("name"), displayName(p)},
            {QStringLiteral("email"), p.employeeName ? p.email : QString()},
            {QStringLiteral("role"), p.role},
            {QStringLiteral("roleLabel"), roleLabelVi(p.role)},
            {QStringLiteral("marked"), marked}};
}
} // namespace

DocumentShareState::DocumentShareState(ErpDocument document, QObject *parent)
    : ShareFormState(parent), m_document(std::move(document)),
      m_perms(new SheetRows({"permId", "name", "email", "role", "roleLabel", "marked"}, this))
{
}

QString DocumentShareState::title() const
{
    return QStringLiteral("Chia sẻ \"") + m_document.name + QLatin1Char('"');
}

// Empty until a load has succeeded, which then means "not known yet" rather than "nobody".
// Permissions without an employeeId have no id to report and are left out.
QStringList DocumentShareState::alreadyGrantedIds() const
{
    QStringList out;
    if (!m_loaded)
        return out;
    for (const ErpPermission &p : m_list)
        if (p.employeeId)
            out.append(*p.employeeId);
    return out;
}

void DocumentShareState::setRevoking(bool on)
{
    m_revoking = on;
    Q_EMIT revokeChanged();
}

void DocumentShareState::load()
{
    loadTask();
}

// Clears the old list and signals before asking the service. Until the reply, loaded is false with
// an empty loadError; a failure keeps loaded false and fills loadError.
QCoro::Task<> DocumentShareState::loadTask()
{
    QPointer self(this);
    m_loaded = false;
    m_loadError.clear();
    m_list.clear();
    m_perms->setRows({});
    Q_EMIT loadChanged();
    Result<DocumentPermissions> r = co_await ErpDocumentsService::instance()->fetchPermissions(m_document.id);
    if (gone(self))
        co_return;
    if (!r) {
        m_loadError = cleanErrorMessage(r.error().message);
        Q_EMIT loadChanged();
        co_return;
    }
    m_list = r.value().perms;
    // Written nowhere else, so during a reload or after a failed one it keeps the last successful
    // answer, or true before the first.
    m_synced = r.value().synced;
    m_loaded = true;
    QList<QVariantMap> rows;
    // Marks are kept by id in m_marked, so a reload, such as the one after sharing, draws them
    // again.
    for (const ErpPermission &p : m_list)
        rows.append(permissionRow(p, m_marked.contains(p.id)));
    m_perms->setRows(rows);
    Q_EMIT loadChanged();
}

void DocumentShareState::changeRole(const QString &permissionId, const QString &role)
{
    changeRoleTask(permissionId, role);
}

// The strings are taken by value because the coroutine can outlive the references given to
// changeRole().
QCoro::Task<> DocumentShareState::changeRoleTask(QString permissionId, QString role)
{
    // This iterator is used only before the co_await: a load running meanwhile replaces m_list, so
    // the record is looked up again by id afterwards.
    const auto at = std::find_if(m_list.cbegin(), m_list.cend(), [&](const ErpPermission &p) { return p.id == permissionId; });
    if (at == m_list.cend() || at->role == role)
        co_return;
    QPointer self(this);
    Result<void> r = co_await ErpDocumentsService::instance()->changePermissionRole(permissionId, role);
    if (gone(self))
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        co_return;
    }
    for (ErpPermission &p : m_list)
        if (p.id == permissionId)
            p.role = role;
    const int row = m_perms->find("permId", permissionId);
    m_perms->setRow(row, {{QStringLiteral("role"), role}, {QStringLiteral("roleLabel"), roleLabelVi(role)}});
}

void DocumentShareState::revoke(const QString &permissionId)
{
    revokeTask(permissionId);
}

QCoro::Task<> DocumentShareState::revokeTask(QString permissionId)
{
    const auto at = std::find_if(m_list.cbegin(), m_list.cend(), [&](const ErpPermission &p) { return p.id == permissionId; });
    if (at == m_list.cend())
        co_return;
    // Copied now because the closing message needs the name after the record has been removed.
    const QString name = displayName(*at);
    QPointer self(this);
    // With no confirm callback set the answer counts as no, and nothing is revoked.
    const bool yes = confirm ? co_await confirm(QStringLiteral("Thu hồi"),
                                                QStringLiteral("Thu hồi quyền truy cập của \"") + name
                                                    + QStringLiteral("\" trên tài liệu này?"),
                                                QStringLiteral("Thu hồi quyền"))
                             : false;
    if (gone(self) || !yes)
        co_return;
    Result<void> r = co_await ErpDocumentsService::instance()->revokePermission(permissionId);
    if (gone(self))
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        co_return;
    }
    m_list.removeIf([&](const ErpPermission &p) { return p.id == permissionId; });
    // Row numbers shift with each removal, so the id is looked up afresh until find() gives a
    // negative row.
    for (int row = m_perms->find("permId", permissionId); row >= 0; row = m_perms->find("permId", permissionId))
        m_perms->removeAt(row);
    if (m_marked.removeAll(permissionId) > 0)
        Q_EMIT revokeChanged();
    Q_EMIT loadChanged();
    say(QStringLiteral("Đã thu hồi quyền của \"") + name + QLatin1Char('"'), false);
}

// Marks are dropped on entering and on leaving the mode. Rows are rewritten only where the mark
// was set, so the others send no needless change.
void DocumentShareState::toggleRevokeMode()
{
    m_revokeMode = !m_revokeMode;
    m_marked.clear();
    for (int i = 0; i < m_perms->rows().size(); ++i)
        if (m_perms->rows().at(i).value(QStringLiteral("marked")).toBool())
            m_perms->setRow(i, {{QStringLiteral("marked"), false}});
    Q_EMIT revokeChanged();
}

void DocumentShareState::toggleMarked(const QString &permissionId)
{
    if (!m_revokeMode)
        return;
    const bool marked = !m_marked.contains(permissionId);
    if (marked)
        m_marked.append(permissionId);
    else
        m_marked.removeAll(permissionId);
    m_perms->setRow(m_perms->find("permId", permissionId), {{QStringLiteral("marked"), marked}});
    Q_EMIT revokeChanged();
}

void DocumentShareState::bulkRevoke()
{
    bulkRevokeTask();
}

QCoro::Task<> DocumentShareState::bulkRevokeTask()
{
    if (m_marked.isEmpty() || m_revoking)
        co_return;
    // Copied before the dialog opens, so the number in the question and the ids sent agree even if
    // marks change meanwhile.
    const QStringList ids = m_marked;
    const QString n = QString::number(ids.size());
    QPointer self(this);
    const bool yes = confirm ? co_await confirm(QStringLiteral("Thu hồi"),
                                                n + QStringLiteral(" người đã chọn sẽ không mở được tài liệu này nữa."),
                                                QStringLiteral("Thu hồi ") + n + QStringLiteral(" quyền"))
                             : false;
    // m_revoking is set only after the answer, so two calls could both pass the first test with
    // their dialogs open; this second test stops the later one.
    if (gone(self) || !yes || m_revoking)
        co_return;
    setRevoking(true);
    Result<BulkRevokeResult> r = co_await ErpDocumentsService::instance()->bulkRevokePermissions(ids);
    if (gone(self))
        co_return;
    // A failed request leaves the mode and the marks as they were, so the same choice can be sent
    // again.
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        setRevoking(false);
        co_return;
    }
    QString text = QStringLiteral("Đã thu hồi ") + QString::number(r.value().revoked) + QStringLiteral(" quyền");
    // With 3 revoked and 1 failed the text is "Đã thu hồi 3 quyền · 1 lỗi", shown as an error.
    if (r.value().failed >= 1)
        text += QStringLiteral(" · ") + QString::number(r.value().failed) + QStringLiteral(" lỗi");
    say(text, r.value().failed >= 1);
    m_revokeMode = false;
    // Cleared before loadTask(), which would otherwise draw the old marks on the new rows.
    // m_revoking stays true until that reload ends.
    m_marked.clear();
    Q_EMIT revokeChanged();
    co_await loadTask();
    if (!gone(self))
        setRevoking(false);
}

void DocumentShareState::share()
{
    shareTask();
}

QCoro::Task<> DocumentShareState::shareTask()
{
    if (picked().isEmpty() || sharing())
        co_return;
    setSharing(true);
    // The request, the chat messages and the removal of picks below all use this one run, so edits
    // to the form during the awaits do not mix into it.
    const Run run = snapshot();
    QPointer self(this);
    Result<ShareSummary> r = co_await ErpDocumentsService::instance()->shareToEmployees(m_document.id, run.ids, run.role);
    if (gone(self))
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        setSharing(false);
        co_return;
    }
    int messaged = 0;
    // Messages go out only once the share request has succeeded; messaged stays 0 when notify is
    // off, and the summary then omits that part.
    if (run.notify) {
        QList<SharedDocRef> refs;
        refs.append(SharedDocRef{m_document.id, m_document.name, m_document.docType, m_document.webViewLink});
        messaged = co_await sendDocShareMessages(refs, run.ids, roleLabelVi(run.role));
        if (gone(self))
            co_return;
    }
    QString text = shareSummaryText(r.value());
    if (messaged >= 1)
        text += QStringLiteral(" · Đã nhắn tin cho ") + QString::number(messaged) + QStringLiteral(" người");
    say(text, !r.value().failures.isEmpty());
    removePickedIds(run.ids);
    co_await loadTask();
    if (!gone(self))
        setSharing(false);
}

} // namespace kv
