#pragma once

#include "features/auth/providers/account_actions.h"
#include "models/profile.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace kv {

// The account action menu of one person's row: the entries to offer and what choosing one does
// (confirm, write through AccountActions, toast the outcome). It lives as long as the row; an
// answer that arrives after the row is gone shows no toast.
class AccountMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::Profile person READ person WRITE setPerson NOTIFY entriesChanged)
    Q_PROPERTY(bool ownRow READ ownRow WRITE setOwnRow NOTIFY entriesChanged)
    Q_PROPERTY(QObject *actions READ actionsObject WRITE setActionsObject NOTIFY actionsChanged)
    // [{value, label, icon, tone, divider}]
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)

public:
    explicit AccountMenuController(QObject *parent = nullptr);

    const Profile &person() const { return m_person; }
    void setPerson(const Profile &person);
    bool ownRow() const { return m_ownRow; }
    void setOwnRow(bool ownRow);
    QObject *actionsObject() const { return m_actions; }
    void setActionsObject(QObject *actions);
    QVariantList entries() const;

    // The chosen entry's value; anything not in the table does nothing.
    Q_INVOKABLE void handle(const QString &value);

    QCoro::Task<> toggleRole();
    QCoro::Task<> toggleLock();
    QCoro::Task<> deleteAccount();

Q_SIGNALS:
    void entriesChanged();
    void actionsChanged();

private:
    Profile m_person;
    bool m_ownRow = false;
    QPointer<AccountActions> m_actions;
};

} // namespace kv
