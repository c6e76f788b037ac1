#pragma once

#include "features/documents/share/share_form_state.h"
#include "features/documents/share/sheet_rows.h"

namespace kv {

// The share sheet of one document ("Chia sẻ "<name>""): who holds a permission, with their role to
// change or revoke one by one or several at once, and the form that shares with more people at a
// role and, when asked, tells them in chat.
class DocumentShareState : public kv::ShareFormState
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(kv::SheetRows *permissions READ permissions CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY loadChanged)
    Q_PROPERTY(bool revokeMode READ revokeMode NOTIFY revokeChanged)
    Q_PROPERTY(int revokeCount READ revokeCount NOTIFY revokeChanged)
    Q_PROPERTY(bool revoking READ revoking NOTIFY revokeChanged)

public:
    // Permission rows: permId, name (the employee's, else the e-mail), email (a second line, only
    // under an employee's name), role, roleLabel, marked (chosen for revoking).
    DocumentShareState(ErpDocument document, QObject *parent = nullptr);

    QString title() const;
    SheetRows *permissions() const { return m_perms; }
    bool loaded() const { return m_loaded; }
    const QString &loadError() const { return m_loadError; }
    bool synced() const { return m_synced; }
    bool revokeMode() const { return m_revokeMode; }
    int revokeCount() const { return int(m_marked.size()); }
    bool revoking() const { return m_revoking; }
    QStringList alreadyGrantedIds() const override;

    Q_INVOKABLE void load();
    Q_INVOKABLE void changeRole(const QString &permissionId, const QString &role);
    Q_INVOKABLE void revoke(const QString &permissionId);
    Q_INVOKABLE void toggleRevokeMode();
    Q_INVOKABLE void toggleMarked(const QString &permissionId);
    Q_INVOKABLE void bulkRevoke();
    Q_INVOKABLE void share();

    QCoro::Task<> loadTask();
    QCoro::Task<> changeRoleTask(QString permissionId, QString role);
    QCoro::Task<> revokeTask(QString permissionId);
    QCoro::Task<> bulkRevokeTask();
    QCoro::Task<> shareTask();

Q_SIGNALS:
    void loadChanged();
    void revokeChanged();

private:
    bool gone(const QPointer<DocumentShareState> &self) const { return !self || isClosed(); }
    void setRevoking(bool on);

    ErpDocument m_document;
    SheetRows *m_perms;
    QList<ErpPermission> m_list;
    bool m_loaded = false;
    QString m_loadError;
    bool m_synced = true;
    bool m_revokeMode = false;
    QStringList m_marked;
    bool m_revoking = false;
};

} // namespace kv
