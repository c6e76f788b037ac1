/*
 * Tests the saved-accounts service against a real secret store: what a record keeps through JSON,
 * how the list is ordered, and when the stored text may be rewritten. The tests act through the
 * service and check the raw text through a SecretStore of the same service name; some put odd text
 * there first. init() empties the store and the captured log, so each test starts without
 * accounts. The case of a store that cannot be reached runs only when KV_EXPECT_NO_SECRET_STORE is
 * set, and the other tests only when it is not.
 */
#include "await_task.h"
#include "test_env.h"

#include "services/accounts/saved_accounts_service.h"
#include "services/accounts/secret_store.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;

namespace {

// All times lie on one fixed day in UTC, so a later hour is simply a newer account, whatever the
// machine's time zone.
QDateTime at(int hour)
{
    return QDateTime(QDate(2025, 3, 5), QTime(hour, 0), Qt::UTC);
}

// Name and avatar address are derived from the user id, so two accounts differ in every field that
// the id feeds. Passing std::nullopt makes an account without a password; leaving the argument out
// gives "pw".
SavedAccount account(const QString &userId, const QString &identifier, int hour,
                     std::optional<QString> password = QStringLiteral("pw"))
{
    return SavedAccount(userId, identifier, std::move(password), QStringLiteral("Tên ") + userId,
                        QStringLiteral("https://cdn.example/") + userId, at(hour));
}

QStringList userIds(const QList<SavedAccount> &accounts)
{
    QStringList ids;
    for (const SavedAccount &a : accounts)
        ids << a.userId();
    return ids;
}

// Being set is enough: the variable's value is not looked at, so even an empty one counts.
bool noSecretStoreExpected()
{
    return qEnvironmentVariableIsSet("KV_EXPECT_NO_SECRET_STORE");
}

} // namespace

class TestSavedAccounts : public QObject
{
    Q_OBJECT

private:
    // Lines caught by the log sink since init() last cleared it.
    QStringList m_log;

    // Made anew on each call from the current service name, so it reaches the same entry as the
    // service does, also after initTestCase has changed the name.
    SecretStore store() const { return SecretStore(SavedAccountsService::storeService()); }

    // Tells three cases apart: the stored text, nullopt when the key does not exist, and a marker
    // when the read failed. Without the marker a failed read could pass for a deleted key.
    std::optional<QString> storedText()
    {
        const auto r = kv::test::awaitTask(store().read(SavedAccountsService::kStoreKey));
        if (!r || !r->ok())
            return QStringLiteral("<unreadable>");
        return r->value();
    }

    QList<SavedAccount> list() { return kv::test::awaitTask(SavedAccountsService::list()).value(); }

private Q_SLOTS:
    // The service name has to be changed before init() runs for the first time, because init()
    // deletes the stored key under whatever name is set; under the normal name that would be the
    // user's own accounts.
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        // A service name of this run only: tests in parallel share the keyring.
        SavedAccountsService::setStoreServiceForTesting(
            QStringLiteral("kestrovane-test-%1").arg(QCoreApplication::applicationPid()));
        setLogSink([this](const QString &line) { m_log << line; });
    }

    // Runs before each test and skips it when the test and the environment do not fit: the
    // unreachable case needs the variable set, every other test needs it unset. In the unreachable
    // case the store is left alone, since removing the key could not succeed there.
    void init()
    {
        const bool unreachableCase = qstrcmp(QTest::currentTestFunction(), "unreachableStoreAbortsChanges") == 0;
        if (noSecretStoreExpected() != unreachableCase)
            QSKIP(unreachableCase ? "runs as tst_saved_accounts_unreachable_store" : "needs the secret store");
        m_log.clear();
        if (!unreachableCase) {
            const auto removed = kv::test::awaitTask(store().remove(SavedAccountsService::kStoreKey));
            QVERIFY2(removed && removed->ok(), "the Secret Service must be reachable (run under scripts/with-keyring.sh)");
        }
    }

    // Removes the entry that the last test may have left in the keyring, and takes out the log
    // sink, which captures this object.
    void cleanupTestCase()
    {
        if (!noSecretStoreExpected())
            kv::test::awaitTask(store().remove(SavedAccountsService::kStoreKey));
        setLogSink({});
    }

    // Covers the record alone, without the store: the JSON round trip, the defaults for incomplete
    // JSON, and copying with changes.
    void recordReadsWritesAndCopies()
    {
        const SavedAccount a = account(QStringLiteral("u-1"), QStringLiteral("lan"), 9);
        const QJsonObject json = a.toJson();
        QCOMPARE(json.size(), 6);
        QVERIFY(!json.value(QStringLiteral("saved_at")).toString().endsWith(QLatin1Char('Z')));
        QCOMPARE(SavedAccount::fromJson(json), std::optional<SavedAccount>(a));

        // Only the identifying fields are needed. A null password reads as none, an absent name as
        // an empty string, and a date that cannot be parsed as the epoch, so a bad date does not
        // cost the user the account.
        const auto bare = SavedAccount::fromJson(QJsonDocument::fromJson(
            R"({"user_id":"u-2","identifier":"x@y.vn","password":null,"saved_at":"not a date"})").object());
        QVERIFY(bare);
        QVERIFY(!bare->password() && !bare->avatarUrl() && !bare->hasPassword());
        QCOMPARE(bare->displayName(), QString());
        QCOMPARE(bare->savedAt().toMSecsSinceEpoch(), 0);
        // No password is written out as an explicit null; the key is not dropped.
        QCOMPARE(bare->toJson().value(QStringLiteral("password")), QJsonValue(QJsonValue::Null));
        QVERIFY(!SavedAccount::fromJson(QJsonDocument::fromJson(R"({"identifier":"x"})").object()));
        // A password that is present but empty counts as having none.
        QVERIFY(!SavedAccount(QStringLiteral("u"), QStringLiteral("i"), QString()).hasPassword());

        // Sets a new avatar address and the clear flag together: the flag wins and the copy has no
        // avatar. Fields not named in the changes, the saved time among them, are carried over.
        SavedAccountChanges changes;
        changes.avatarUrl = QStringLiteral("https://cdn.example/new");
        changes.clearAvatarUrl = true;
        changes.clearPassword = true;
        changes.displayName = QStringLiteral("Lan Anh");
        const SavedAccount c = a.copyWith(changes);
        QVERIFY(!c.avatarUrl() && !c.password());
        QCOMPARE(c.displayName(), QStringLiteral("Lan Anh"));
        QCOMPARE(c.identifier(), a.identifier());
        QCOMPARE(c.savedAt(), a.savedAt());
    }

    // u-1 is saved at 8, u-2 at 9, then u-1 again at 10 with a new identifier and password. The
    // accounts are matched by user id, so the third save replaces the first entry and moves it
    // ahead of u-2 instead of adding a third.
    void savingAgainKeepsOneEntryAtTheFront()
    {
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-1"), QStringLiteral("lan"), 8)))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-2"), QStringLiteral("minh"), 9)))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(
            account(QStringLiteral("u-1"), QStringLiteral("lan@example.vn"), 10, QStringLiteral("new-pw"))))->ok());

        const QList<SavedAccount> accounts = list();
        QCOMPARE(userIds(accounts), QStringList({QStringLiteral("u-1"), QStringLiteral("u-2")}));
        QCOMPARE(accounts.at(0).identifier(), QStringLiteral("lan@example.vn"));
        QCOMPARE(accounts.at(0).password(), std::optional<QString>(QStringLiteral("new-pw")));
        // Stored newest first, as one array.
        const QJsonArray stored = QJsonDocument::fromJson(storedText().value_or(QString()).toUtf8()).array();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0)[QStringLiteral("user_id")].toString(), QStringLiteral("u-1"));
    }

    // Once the list is empty the key itself goes, so the store reads as nullopt and not as the
    // text of an empty array.
    void removingTheLastAccountDeletesTheKey()
    {
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-1"), QStringLiteral("lan"), 8)))->ok());
        QVERIFY(storedText().has_value());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::remove(QStringLiteral("u-1")))->ok());
        QCOMPARE(storedText(), std::nullopt);
        QVERIFY(list().isEmpty());
    }

    // The text lists the accounts oldest first and the result must be the reverse, which shows
    // that the order comes from saved_at and not from the place in the array. An entry without a
    // time counts as older than any dated one here.
    void entryWithoutSavedAtSortsLast()
    {
        QVERIFY(kv::test::awaitTask(store().write(SavedAccountsService::kStoreKey, QStringLiteral(
            R"([{"user_id":"u-old","identifier":"a"},
                {"user_id":"u-mid","identifier":"b","saved_at":"2025-03-01T08:00:00.000"},
                {"user_id":"u-new","identifier":"c","saved_at":"2025-03-04T08:00:00.000"}])")))->ok());
        QCOMPARE(userIds(list()), QStringList({QStringLiteral("u-new"), QStringLiteral("u-mid"), QStringLiteral("u-old")}));
    }

    // One incomplete entry is left out; the accounts beside it stay, also through the next change.
    void incompleteEntryIsSkippedAndTheRestKept_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("no user_id") << QStringLiteral(R"({"identifier":"no user"})");
        QTest::newRow("no identifier") << QStringLiteral(R"({"user_id":"u-x"})");
        // A number is not turned into a string: a user_id of 7 makes the entry incomplete.
        QTest::newRow("numeric user_id") << QStringLiteral(R"({"user_id":7,"identifier":"x"})");
        QTest::newRow("not an object") << QStringLiteral(R"("u-x")");
    }
    void incompleteEntryIsSkippedAndTheRestKept()
    {
        QFETCH(QString, entry);
        QVERIFY(kv::test::awaitTask(store().write(SavedAccountsService::kStoreKey,
            QStringLiteral(R"([{"user_id":"u-1","identifier":"a"},%1])").arg(entry)))->ok());
        QCOMPARE(userIds(list()), QStringList({QStringLiteral("u-1")}));
        // One bad entry gives one log line. This is checked before the save below, which has to
        // read the same text again.
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.at(0).startsWith(QStringLiteral("[saved_accounts] ")));

        // A change writes the whole list back, so this shows that u-1, the good neighbour of the
        // bad entry, survives the rewrite. u-2 comes first because u-1 has no saved time.
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-2"), QStringLiteral("b"), 9)))->ok());
        QCOMPARE(userIds(list()), QStringList({QStringLiteral("u-2"), QStringLiteral("u-1")}));
    }

    // Stored text that cannot be read at all reads as an empty list, but no change may replace it:
    // the change fails and the text stays byte for byte.
    void unreadableTextAbortsChangesAndIsKept_data()
    {
        QTest::addColumn<QString>("text");
        // The closing bracket is left off, so the text does not parse. The next row parses, but
        // its top level is an object instead of an array.
        QTest::newRow("not JSON") << QStringLiteral(R"([{"user_id":"u-1","identifier":"a"})");
        QTest::newRow("not an array") << QStringLiteral(R"({"user_id":"u-1","identifier":"a"})");
    }
    void unreadableTextAbortsChangesAndIsKept()
    {
        QFETCH(QString, text);
        QVERIFY(kv::test::awaitTask(store().write(SavedAccountsService::kStoreKey, text))->ok());
        QSignalSpy changed(SavedAccountsService::events(), &SavedAccountsEvents::changed);
        QVERIFY(list().isEmpty());

        // Both kinds of change must fail here. Treating the text as an empty list would let save()
        // overwrite accounts that might still be recovered, and would let remove() delete the key.
        const auto saved = kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-2"), QStringLiteral("b"), 9)));
        QVERIFY(saved && !saved->ok());
        const auto removed = kv::test::awaitTask(SavedAccountsService::remove(QStringLiteral("u-1")));
        QVERIFY(removed && !removed->ok());
        QCOMPARE(storedText(), std::optional<QString>(text));
        // Nothing was stored, so listeners must not be told of a change.
        QCOMPARE(changed.size(), 0);
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(line.startsWith(QStringLiteral("[saved_accounts] đọc thất bại: ")), qPrintable(line));
    }

    void updatesOfAnUnsavedUserWriteNothing()
    {
        // The spaces inside the brackets are deliberate: writing the list out again would be
        // likely to lose them, so even a rewrite with equal content would show in the comparison
        // below.
        const QString text = QStringLiteral(R"([ {"user_id":"u-1","identifier":"a","password":"p"} ])");
        QVERIFY(kv::test::awaitTask(store().write(SavedAccountsService::kStoreKey, text))->ok());
        QSignalSpy changed(SavedAccountsService::events(), &SavedAccountsEvents::changed);
        SavedAccountChanges changes;
        changes.displayName = QStringLiteral("X");
        // A user who is not saved is no error: both calls report success and simply leave the
        // store alone.
        QVERIFY(kv::test::awaitTask(SavedAccountsService::updateIfSaved(QStringLiteral("u-9"), changes))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::clearPassword(QStringLiteral("u-9")))->ok());
        QCOMPARE(storedText(), std::optional<QString>(text)); // byte for byte: never rewritten
        QCOMPARE(changed.size(), 0);
    }

    // Unlike save(), an update must not move the account to the front. u-1, saved at 8, stays
    // behind u-2, saved at 9, and keeps its saved time through two updates in a row.
    void updatesKeepPlaceAndSavedTime()
    {
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-1"), QStringLiteral("lan"), 8)))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-2"), QStringLiteral("minh"), 9)))->ok());
        QVERIFY(kv::test::awaitTask(SavedAccountsService::clearPassword(QStringLiteral("u-1")))->ok());
        SavedAccountChanges changes;
        changes.clearAvatarUrl = true;
        changes.identifier = QStringLiteral("lan.nguyen");
        QVERIFY(kv::test::awaitTask(SavedAccountsService::updateIfSaved(QStringLiteral("u-1"), changes))->ok());

        const QList<SavedAccount> accounts = list();
        QCOMPARE(userIds(accounts), QStringList({QStringLiteral("u-2"), QStringLiteral("u-1")}));
        const SavedAccount &lan = accounts.at(1);
        // The password was cleared by the first update and the avatar by the second, so the second
        // one built on the stored result of the first.
        QVERIFY(!lan.hasPassword());
        QVERIFY(!lan.avatarUrl());
        QCOMPARE(lan.identifier(), QStringLiteral("lan.nguyen"));
        QCOMPARE(lan.savedAt(), at(8));
        // The account that was not updated keeps its password.
        QCOMPARE(accounts.at(0).password(), std::optional<QString>(QStringLiteral("pw")));
    }

    // Changes issued back to back, without waiting, each read-modify-write the whole list: run
    // together they would lose all but one.
    void overlappingChangesAreSerialised()
    {
        QSignalSpy changed(SavedAccountsService::events(), &SavedAccountsEvents::changed);
        // None of the four tasks is awaited here. Each needs the result of the one before it:
        // clearPassword, for example, finds u-1 only if the first save has already been stored.
        auto first = SavedAccountsService::save(account(QStringLiteral("u-1"), QStringLiteral("a"), 8));
        auto second = SavedAccountsService::save(account(QStringLiteral("u-2"), QStringLiteral("b"), 9));
        auto third = SavedAccountsService::save(account(QStringLiteral("u-3"), QStringLiteral("c"), 10));
        auto drop = SavedAccountsService::clearPassword(QStringLiteral("u-1"));
        // list() queues behind them, so it sees all four changes.
        const QList<SavedAccount> accounts = list();
        QCOMPARE(userIds(accounts), QStringList({QStringLiteral("u-3"), QStringLiteral("u-2"), QStringLiteral("u-1")}));
        QVERIFY(!accounts.at(2).hasPassword());
        // One signal for each change, so none was merged with another or dropped.
        QCOMPARE(changed.size(), 4);
    }

    // Run with no Secret Service on the bus (tst_saved_accounts_unreachable_store).
    void unreachableStoreAbortsChanges()
    {
        // The save must report failure, so that the caller does not believe the account was kept,
        // while list() below simply comes back empty.
        const auto saved = kv::test::awaitTask(SavedAccountsService::save(account(QStringLiteral("u-1"), QStringLiteral("a"), 8)));
        QVERIFY(saved && !saved->ok());
        QVERIFY(list().isEmpty());
        QVERIFY(!m_log.isEmpty());
        // The log lines speak of a failed read, as with unreadable text: a change stops at reading
        // the old list and does not go on to write.
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(line.startsWith(QStringLiteral("[saved_accounts] đọc thất bại: ")), qPrintable(line));
        // Failing closed: nothing went to a clear-text settings file instead.
        QVERIFY(QSettings().allKeys().filter(QStringLiteral("saved_accounts")).isEmpty());
    }
};

// No window is involved, so an application without a GUI is enough, and the test can run without a
// display.
QTEST_GUILESS_MAIN(TestSavedAccounts)
#include "tst_saved_accounts.moc"
