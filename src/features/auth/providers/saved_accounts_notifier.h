#pragma once

#include "services/accounts/saved_account.h"
#include "state/provider.h"

#include <QAbstractListModel>
#include <QList>

#include <QCoro/QCoroTask>

namespace kv {

// The accounts saved on this machine, for the login page: a list model (newest first) that re-reads
// the secret store on refresh() without going through a loading state. Passwords are not exposed to
// views; C++ callers read them through accounts().
class SavedAccountsNotifier : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(int count READ count NOTIFY accountsChanged)

public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        IdentifierRole,
        DisplayNameRole,
        AvatarUrlRole,
        HasPasswordRole,
    };

    // Starts the first read at once.
    explicit SavedAccountsNotifier(QObject *parent = nullptr);

    const QList<SavedAccount> &accounts() const { return m_accounts; }
    bool isLoaded() const { return m_loaded; }
    int count() const { return int(m_accounts.size()); }

    // Re-reads the list and replaces the value; when reads overlap, the last one started wins.
    QCoro::Task<> refresh();
    // Forgets the account through the service, then re-reads.
    QCoro::Task<> remove(QString userId);

    Q_INVOKABLE void reload() { refresh(); }
    Q_INVOKABLE void forget(const QString &userId) { remove(userId); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void accountsChanged();
    void loadedChanged();

private:
    void apply(const QList<SavedAccount> &next);

    QList<SavedAccount> m_accounts;
    bool m_loaded = false;
    quint64 m_generation = 0;
};

// The program's one saved-accounts list.
extern const Provider<SavedAccountsNotifier> savedAccountsProvider;

// Re-reads the saved-accounts list if the container holds one (what "invalidate" means for it: the
// notifier object stays, so views bound to it keep their binding).
void refreshSavedAccounts(ProviderContainer *container);

} // namespace kv
