#include "services/accounts/saved_accounts_service.h"

#include "services/accounts/secret_store.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <functional>

namespace kv {

namespace {

constexpr QStringView kLogPrefix = u"[saved_accounts] ";

QString &serviceOverride()
{
    static QString s;
    return s;
}

// The end of the queue of reads and changes: each call waits for the one before it.
PendingResult<bool> &queueTail()
{
    static PendingResult<bool> tail = [] {
        PendingResult<bool> done;
        done.set(true);
        return done;
    }();
    return tail;
}

struct Turn
{
    PendingResult<bool> previous;
    PendingResult<bool> mine;
};

// Called synchronously when an operation starts, so turns are handed out in call order.
Turn takeTurn()
{
    Turn t{queueTail(), {}};
    queueTail() = t.mine;
    return t;
}

Error readError(QString what)
{
    return Error{Error::Kind::Parse, {}, std::move(what), {}, {}, 0};
}

Result<QList<SavedAccount>> parseList(const QString &text)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return readError(parseError.errorString());
    if (!doc.isArray())
        return readError(QStringLiteral("not a JSON array"));
    QList<SavedAccount> accounts;
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        std::optional<SavedAccount> account = v.isObject() ? SavedAccount::fromJson(v.toObject()) : std::nullopt;
        if (!account) {
            // One incomplete entry must not cost the others: it is left out (and not written back).
            logLine(kLogPrefix, QStringLiteral("bỏ qua mục %1: thiếu user_id hoặc identifier").arg(i));
            continue;
        }
        accounts.append(std::move(*account));
    }
    std::stable_sort(accounts.begin(), accounts.end(), [](const SavedAccount &a, const SavedAccount &b) {
        return a.savedAt() > b.savedAt();
    });
    return accounts;
}

// Reads the list without taking a turn (the caller holds one).
QCoro::Task<Result<QList<SavedAccount>>> readList()
{
    const SecretStore store(SavedAccountsService::storeService());
    Result<std::optional<QString>> stored = co_await store.read(SavedAccountsService::kStoreKey);
    if (!stored)
        co_return stored.error();
    if (!stored.value() || stored.value()->isEmpty())
        co_return QList<SavedAccount>();
    co_return parseList(*stored.value());
}

// Logs a failed read; the caller decides what it means (list() reads it as an empty list).
Result<QList<SavedAccount>> logReadFailure(Result<QList<SavedAccount>> r)
{
    if (!r)
        logLine(kLogPrefix, QStringLiteral("đọc thất bại: ") + r.error().toString());
    return r;
}

QCoro::Task<Result<void>> writeList(const QList<SavedAccount> &accounts)
{
    const SecretStore store(SavedAccountsService::storeService());
    Result<void> written;
    if (accounts.isEmpty()) {
        written = co_await store.remove(SavedAccountsService::kStoreKey);
    } else {
        QJsonArray array;
        for (const SavedAccount &a : accounts)
            array.append(a.toJson());
        written = co_await store.write(SavedAccountsService::kStoreKey,
                                       QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    }
    if (!written) {
        logLine(kLogPrefix, QStringLiteral("ghi thất bại: ") + written.error().toString());
        co_return written;
    }
    Q_EMIT SavedAccountsService::events()->changed();
    co_return Result<void>();
}

// Edits the list in memory; returns false when there is nothing to write.
using Edit = std::function<bool(QList<SavedAccount> &)>;

QCoro::Task<Result<void>> change(Edit edit)
{
    Turn turn = takeTurn();
    co_await turn.previous.wait();

    Result<void> outcome;
    // A list that could not be read (store unreachable, stored text unreadable) stops the change:
    // writing a list built from nothing would delete every account kept there.
    Result<QList<SavedAccount>> current = logReadFailure(co_await readList());
    if (!current)
        outcome = current.error();
    if (current) {
        QList<SavedAccount> accounts = std::move(current).value();
        if (edit(accounts))
            outcome = co_await writeList(accounts);
    }
    turn.mine.set(true);
    co_return outcome;
}

} // namespace

QString SavedAccountsService::storeService()
{
    if (!serviceOverride().isEmpty())
        return serviceOverride();
    const QString app = QCoreApplication::applicationName();
    return app.isEmpty() ? QStringLiteral("kestrovane") : app;
}

void SavedAccountsService::setStoreServiceForTesting(const QString &service)
{
    serviceOverride() = service;
}

SavedAccountsEvents *SavedAccountsService::events()
{
    static SavedAccountsEvents *instance = new SavedAccountsEvents(QCoreApplication::instance());
    return instance;
}

QCoro::Task<Result<QList<SavedAccount>>> SavedAccountsService::load()
{
    Turn turn = takeTurn();
    co_await turn.previous.wait();
    Result<QList<SavedAccount>> r = logReadFailure(co_await readList());
    turn.mine.set(true);
    co_return r;
}

QCoro::Task<QList<SavedAccount>> SavedAccountsService::list()
{
    Result<QList<SavedAccount>> r = co_await load();
    co_return r ? std::move(r).value() : QList<SavedAccount>();
}

QCoro::Task<Result<void>> SavedAccountsService::save(SavedAccount account)
{
    return change([account = std::move(account)](QList<SavedAccount> &accounts) {
        accounts.removeIf([&](const SavedAccount &a) { return a.userId() == account.userId(); });
        accounts.prepend(account);
        return true;
    });
}

QCoro::Task<Result<void>> SavedAccountsService::remove(QString userId)
{
    return change([userId = std::move(userId)](QList<SavedAccount> &accounts) {
        accounts.removeIf([&](const SavedAccount &a) { return a.userId() == userId; });
        return true;
    });
}

QCoro::Task<Result<void>> SavedAccountsService::updateIfSaved(QString userId, SavedAccountChanges changes)
{
    changes.clearPassword = false;
    return change([userId = std::move(userId), changes = std::move(changes)](QList<SavedAccount> &accounts) {
        for (SavedAccount &a : accounts) {
            if (a.userId() == userId) {
                a = a.copyWith(changes);
                return true;
            }
        }
        return false;
    });
}

QCoro::Task<Result<void>> SavedAccountsService::clearPassword(QString userId)
{
    return change([userId = std::move(userId)](QList<SavedAccount> &accounts) {
        for (SavedAccount &a : accounts) {
            if (a.userId() == userId) {
                SavedAccountChanges dropPassword;
                dropPassword.clearPassword = true;
                a = a.copyWith(dropPassword);
                return true;
            }
        }
        return false;
    });
}

} // namespace kv
