#include "features/auth/providers/saved_accounts_notifier.h"

#include "services/accounts/saved_accounts_service.h"

#include <QPointer>

namespace kv {

SavedAccountsNotifier::SavedAccountsNotifier(QObject *parent) : QAbstractListModel(parent)
{
    refresh();
}

QCoro::Task<> SavedAccountsNotifier::refresh()
{
    QPointer self(this);
    const quint64 generation = ++m_generation;
    const QList<SavedAccount> next = co_await SavedAccountsService::list();
    if (!self || generation != self->m_generation)
        co_return; // gone, or a later read is on its way
    self->apply(next);
    if (!self->m_loaded) {
        self->m_loaded = true;
        Q_EMIT self->loadedChanged();
    }
}

QCoro::Task<> SavedAccountsNotifier::remove(QString userId)
{
    QPointer self(this);
    co_await SavedAccountsService::remove(userId);
    if (!self)
        co_return;
    co_await self->refresh();
}

void SavedAccountsNotifier::apply(const QList<SavedAccount> &next)
{
    if (next == m_accounts)
        return;
    const auto indexOf = [this](const QString &userId, qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < m_accounts.size(); ++i)
            if (m_accounts[i].userId() == userId)
                return i;
        return -1;
    };
    const auto inNext = [&next](const QString &userId) {
        return std::any_of(next.begin(), next.end(), [&](const SavedAccount &a) { return a.userId() == userId; });
    };
    // Rows that left, from the end.
    for (qsizetype i = m_accounts.size() - 1; i >= 0; --i) {
        if (!inNext(m_accounts[i].userId())) {
            beginRemoveRows({}, int(i), int(i));
            m_accounts.removeAt(i);
            endRemoveRows();
        }
    }
    // Then, position by position: keep, move up or insert.
    for (qsizetype i = 0; i < next.size(); ++i) {
        const qsizetype at = indexOf(next[i].userId(), i);
        if (at == i) {
            if (!(m_accounts[i] == next[i])) {
                m_accounts[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        } else if (at > i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_accounts.move(at, i);
            endMoveRows();
            m_accounts[i] = next[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        } else {
            beginInsertRows({}, int(i), int(i));
            m_accounts.insert(i, next[i]);
            endInsertRows();
        }
    }
    // Duplicates in `next` would leave extra rows behind: drop whatever is beyond it.
    if (m_accounts.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_accounts.size() - 1));
        m_accounts.erase(m_accounts.begin() + next.size(), m_accounts.end());
        endRemoveRows();
    }
    Q_EMIT accountsChanged();
}

int SavedAccountsNotifier::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant SavedAccountsNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_accounts.size())
        return {};
    const SavedAccount &a = m_accounts[index.row()];
    switch (role) {
    case UserIdRole: return a.userId();
    case IdentifierRole: return a.identifier();
    case DisplayNameRole: return a.displayName();
    case AvatarUrlRole: return a.avatarUrl().value_or(QString());
    case HasPasswordRole: return a.hasPassword();
    default: return {};
    }
}

QHash<int, QByteArray> SavedAccountsNotifier::roleNames() const
{
    return {{UserIdRole, "userId"},
            {IdentifierRole, "identifier"},
            {DisplayNameRole, "displayName"},
            {AvatarUrlRole, "avatarUrl"},
            {HasPasswordRole, "hasPassword"}};
}

const Provider<SavedAccountsNotifier> savedAccountsProvider{
    QStringLiteral("savedAccountsProvider"), [](Ref &) { return std::make_shared<SavedAccountsNotifier>(); },
    ProviderLifetime::KeepAlive};

void refreshSavedAccounts(ProviderContainer *container)
{
    if (container && container->exists(savedAccountsProvider))
        container->read(savedAccountsProvider)->refresh();
}

} // namespace kv
