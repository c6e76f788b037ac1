#pragma once

#include "services/accounts/saved_account.h"
#include "utils/result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// Announces that the saved-account list in the secret store has changed (after a successful write),
// so that the login page's list can re-read it.
class SavedAccountsEvents final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// The accounts saved on this machine, kept as one JSON array (newest first) under the secret-store
// key "saved_accounts". An empty list is not stored: the key is deleted instead.
//
// Reads and changes run one at a time, in call order; each change reads the whole list, changes it
// and writes it back. A change is abandoned, and nothing written, when the list cannot be read (store
// unreachable or locked, stored text that is not a JSON array); a key that is merely absent reads as
// an empty list, and an entry without user_id or identifier is left out while the others are kept.
// Nothing ever falls back to a clear-text file. No operation throws; changes report whether they were
// carried out.
class SavedAccountsService
{
public:
    static inline const QString kStoreKey = QStringLiteral("saved_accounts");

    SavedAccountsService() = delete;

    // The saved accounts, newest saved first. Any failure is logged and reads as an empty list.
    static QCoro::Task<QList<SavedAccount>> list();
    // Like list(), but tells a failure (store, unreadable text) from an empty list.
    static QCoro::Task<Result<QList<SavedAccount>>> load();

    // Replaces any account of the same user and puts this one first.
    static QCoro::Task<Result<void>> save(SavedAccount account);
    // Removes every account of that user.
    static QCoro::Task<Result<void>> remove(QString userId);
    // Changes the identifier, name or avatar of the user's account, if there is one (password changes
    // are ignored here: see clearPassword). Its place and saved time stay.
    static QCoro::Task<Result<void>> updateIfSaved(QString userId, SavedAccountChanges changes);
    // Drops the password of the user's account, if there is one.
    static QCoro::Task<Result<void>> clearPassword(QString userId);

    // Emits changed() after every change written to the store.
    static SavedAccountsEvents *events();

    // The secret-store service name the list is kept under (the application name unless set).
    static QString storeService();
    static void setStoreServiceForTesting(const QString &service);
};

} // namespace kv
