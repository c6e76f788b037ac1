#pragma once

#include "features/documents/erp/erp_records.h"
#include "features/documents/share/sheet_rows.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// One person's access across documents (a row of "Phân quyền"): their documents with the role and the
// address that holds it, revoked one by one or all at once, and more granted through the grant picker.
// `changed` grows with every revoke and grant; the opener reads it however the sheet was dismissed.
class PersonAccessState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString details READ details CONSTANT)
    Q_PROPERTY(bool former READ former CONSTANT)
    Q_PROPERTY(bool canGrant READ canGrant CONSTANT)
    Q_PROPERTY(kv::SheetRows *documents READ documents CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadChanged)
    Q_PROPERTY(int count READ count NOTIFY loadChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)

public:
    std::function<void(const QString &message, bool error)> toast;
    std::function<QCoro::Task<bool>(QString title, QString message, QString confirmLabel)> confirm;
    // The grant picker for the person's employee id: true after a grant.
    std::function<QCoro::Task<bool>(QString employeeId)> grantMorePicker;
    // Opens a document's link.
    std::function<void(const QString &link)> openLink;

    // Document rows: permId, title (the name, with " (đã xoá)" when trashed), subtitle ("Quyền <role> ·
    // <e-mail>"), docType, link, trashed.
    explicit PersonAccessState(PersonAccess person, QObject *parent = nullptr);

    const QString &name() const { return m_person.name; }
    // Code, department and work (else personal) e-mail, those present, joined by " · ".
    QString details() const;
    bool former() const { return m_person.isFormer(); }
    bool canGrant() const { return m_person.employeeId.has_value(); }
    SheetRows *documents() const { return m_rows; }
    bool loaded() const { return m_loaded; }
    const QString &loadError() const { return m_loadError; }
    int count() const { return int(m_list.size()); }
    bool busy() const { return m_busy; }
    bool changed() const { return m_changed; }
    bool isClosed() const { return m_closed; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void revokeOne(const QString &permissionId);
    Q_INVOKABLE void revokeAll();
    Q_INVOKABLE void grantMore();
    Q_INVOKABLE void open(const QString &permissionId);
    Q_INVOKABLE void close() { m_closed = true; }

    QCoro::Task<> loadTask();
    QCoro::Task<> revokeOneTask(QString permissionId);
    QCoro::Task<> revokeAllTask();
    QCoro::Task<> grantMoreTask();

Q_SIGNALS:
    void loadChanged();
    void busyChanged();
    void changedChanged();

private:
    bool gone(const QPointer<PersonAccessState> &self) const { return !self || m_closed; }
    void setBusy(bool on);
    void markChanged();
    void say(const QString &message, bool error);

    PersonAccess m_person;
    SheetRows *m_rows;
    QList<PersonDocAccess> m_list;
    bool m_loaded = false;
    QString m_loadError;
    bool m_busy = false;
    bool m_changed = false;
    bool m_closed = false;
};

// The grant picker ("Cấp thêm tài liệu") of one employee: the documents that can be granted, those
// already open to them shown but not selectable, a search, select-all over the visible selectable
// ones, a role, and the grant, which always tells the person in chat (without links) and asks the
// picker to close with true (`granted`).
class GrantDocsState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::SheetRows *documents READ documents CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY loadChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY loadChanged)
    Q_PROPERTY(int selectableCount READ selectableCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    std::function<void(const QString &message, bool error)> toast;

    // Rows (the visible documents): docId, name, docType, typeLabel, hasAccess, selected.
    explicit GrantDocsState(QString employeeId, QObject *parent = nullptr);

    SheetRows *documents() const { return m_rows; }
    bool loaded() const { return m_loaded; }
    const QString &loadError() const { return m_loadError; }
    QString emptyText() const;
    const QString &query() const { return m_query; }
    void setQuery(const QString &text);
    int selectableCount() const;
    bool allSelected() const;
    int selectedCount() const { return int(m_selected.size()); }
    const QString &role() const { return m_role; }
    void setRole(const QString &role);
    bool busy() const { return m_busy; }
    bool isClosed() const { return m_closed; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void toggle(const QString &documentId);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void grant();
    Q_INVOKABLE void close() { m_closed = true; }

    QCoro::Task<> loadTask();
    QCoro::Task<> grantTask();

Q_SIGNALS:
    void loadChanged();
    void selectionChanged();
    void roleChanged();
    void busyChanged();
    void granted();

private:
    bool gone(const QPointer<GrantDocsState> &self) const { return !self || m_closed; }
    bool visible(const GrantableDoc &d) const;
    void rebuild();

    QString m_employeeId;
    SheetRows *m_rows;
    QList<GrantableDoc> m_list;
    bool m_loaded = false;
    QString m_loadError;
    QString m_query;
    QStringList m_selected;
    QString m_role = QStringLiteral("reader");
    bool m_busy = false;
    bool m_closed = false;
};

} // namespace kv
