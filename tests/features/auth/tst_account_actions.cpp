// The account action menu's decisions (entries, confirmations, outcome toasts) and the administrator's
// writes against the local backend stand-in.
#include "devbackend_process.h"
#include "identity_fixture.h"
#include "test_env.h"

#include "features/auth/providers/account_actions.h"
#include "providers/profiles_providers.h"
#include "router/router_provider.h"

#include <QJsonArray>

using namespace kv;
using kv::test::awaitTask;

namespace {

const QString kAnId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const QString kBinhId = QStringLiteral("a0000000-0000-4000-8000-000000000002");
const QString kCuongId = QStringLiteral("a0000000-0000-4000-8000-000000000003");
const QString kUnknownId = QStringLiteral("a0000000-0000-4000-8000-0000000000ff");
const QString kDemoPassword = QStringLiteral("kestrovane-demo");

Profile person(const QString &role, const QString &status)
{
    QJsonObject json{{QStringLiteral("id"), kBinhId},
                     {QStringLiteral("display_name"), QStringLiteral("Trần Bình")},
                     {QStringLiteral("role"), role},
                     {QStringLiteral("status"), status}};
    return Profile::fromJson(json).value();
}

QStringList values(const QList<AccountMenuEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << (e.isDivider() ? QStringLiteral("|") : e.value + QLatin1Char(':') + e.label + QLatin1Char(':') + e.tone);
    return out;
}

} // namespace

class TestAccountActions : public QObject
{
    Q_OBJECT

private:
    kv::test::DevBackendProcess m_backend;
    kv::test::IdentityFixture m_fx;

    // Signed in as `user`, with the people list alive so that its reloads can be counted.
    bool signInAs(const QString &user, ProviderSubscription &people)
    {
        if (!m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()))
            return false;
        const auto message = awaitTask(m_fx.controller()->signIn(user, kDemoPassword, false));
        if (!message || *message)
            return false;
        people = m_fx.container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, {});
        return QTest::qWaitFor([this] { return m_fx.requests("GET /rest/v1/profiles") >= 2; }, 10000);
    }

    qint64 peopleReads() const { return m_fx.requests("GET /rest/v1/profiles"); }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        kv::test::IdentityFixture::initProcess(QStringLiteral("account-actions"));
        QVERIFY(m_backend.start());
    }

    void init() { QVERIFY(m_backend.resetData()); }
    void cleanup() { m_fx.tearDown(); }

    void entries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("ownRow");
        QTest::addColumn<QStringList>("expected");
        const QString task = QStringLiteral("create_task:Tạo nhiệm vụ:muted");
        QTest::newRow("own row: only a new task") << "admin" << "active" << true << QStringList{task};
        QTest::newRow("member, active")
            << "member" << "active" << false
            << QStringList{QStringLiteral("toggle_role:Nâng lên Admin:secondary"),
                           QStringLiteral("toggle_lock:Khoá tài khoản:warning"),
                           QStringLiteral("delete_account:Xoá tài khoản:error"), QStringLiteral("|"), task};
        QTest::newRow("admin, locked")
            << "admin" << "disabled" << false
            << QStringList{QStringLiteral("toggle_role:Hạ xuống Thành viên:secondary"),
                           QStringLiteral("toggle_lock:Mở khoá tài khoản:success"),
                           QStringLiteral("delete_account:Xoá tài khoản:error"), QStringLiteral("|"), task};
    }
    void entries()
    {
        QFETCH(QString, role);
        QFETCH(QString, status);
        QFETCH(bool, ownRow);
        QFETCH(QStringList, expected);
        QCOMPARE(values(accountMenuEntries(person(role, status), ownRow)), expected);
    }

    void confirmations()
    {
        const AccountConfirm lock = lockChangeConfirm(true, QStringLiteral("Trần Bình"));
        QCOMPARE(lock.title, QStringLiteral("Khoá tài khoản"));
        QCOMPARE(lock.confirmLabel, QStringLiteral("Khoá"));
        QVERIFY(lock.destructive);
        QVERIFY(lock.message.startsWith(QStringLiteral("Khoá tài khoản \"Trần Bình\"? Người này sẽ bị đăng xuất")));
        const AccountConfirm unlock = lockChangeConfirm(false, QStringLiteral("Trần Bình"));
        QCOMPARE(unlock.confirmLabel, QStringLiteral("Mở khoá"));
        QVERIFY(!unlock.destructive);
        QCOMPARE(unlock.message,
                 QStringLiteral("Mở khoá tài khoản \"Trần Bình\"? Người này đăng nhập lại được như bình thường."));
        const AccountConfirm promote = roleChangeConfirm(true, QStringLiteral("Trần Bình"));
        QCOMPARE(promote.title, QStringLiteral("Nâng quyền Admin"));
        QCOMPARE(promote.message, QStringLiteral("Bạn muốn nâng lên Quản trị viên tài khoản \"Trần Bình\"?"));
        QVERIFY(!promote.destructive);
        QVERIFY(deleteAccountConfirm(QStringLiteral("B")).destructive);
    }

    void lockToasts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("locking");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok, lock") << "ok" << true << true << QStringLiteral("Đã khoá tài khoản \"Trần Bình\"");
        QTest::newRow("ok, unlock") << "ok" << false << true << QStringLiteral("Đã mở khoá tài khoản \"Trần Bình\"");
        QTest::newRow("self") << "self" << true << false << QStringLiteral("Không thể tự khoá tài khoản của mình");
        QTest::newRow("not_admin") << "not_admin" << true << false
                                   << QStringLiteral("Chỉ quản trị viên mới làm được việc này");
        QTest::newRow("not_found") << "not_found" << false << false << QStringLiteral("Không tìm thấy tài khoản này");
        QTest::newRow("unknown") << "unknown" << true << false << QStringLiteral("Không thực hiện được, thử lại");
        QTest::newRow("other") << "rate_limited" << true << false << QStringLiteral("Không thực hiện được, thử lại");
    }
    void lockToasts()
    {
        QFETCH(QString, code);
        QFETCH(bool, locking);
        QFETCH(bool, success);
        QFETCH(QString, text);
        QCOMPARE(lockOutcomeToast(code, locking, QStringLiteral("Trần Bình")), (AccountToast{success, text}));
    }

    void lockAnswerCodes_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("code");
        QTest::newRow("object with code") << QJsonValue(QJsonObject{{QStringLiteral("code"), QStringLiteral("self")}})
                                          << "self";
        QTest::newRow("code not text") << QJsonValue(QJsonObject{{QStringLiteral("code"), 1}}) << "unknown";
        QTest::newRow("object without code") << QJsonValue(QJsonObject{}) << "unknown";
        QTest::newRow("text") << QJsonValue(QStringLiteral("ok")) << "unknown";
        QTest::newRow("array") << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("ok")}}})
                               << "unknown";
        QTest::newRow("null") << QJsonValue() << "unknown";
    }
    void lockAnswerCodes()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, code);
        QCOMPARE(lockAnswerCode(answer), code);
    }

    // Each answer of the lock procedure reaches the caller as its code, and the people reload
    // whatever the code was.
    void lockCodesFromBackend_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("code");
        QTest::newRow("ok") << "an.nguyen" << kBinhId << "ok";
        QTest::newRow("self") << "an.nguyen" << kAnId << "self";
        QTest::newRow("not_found") << "an.nguyen" << kUnknownId << "not_found";
        QTest::newRow("not_admin") << "binh.tran" << kCuongId << "not_admin";
    }
    void lockCodesFromBackend()
    {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(QString, code);
        ProviderSubscription people;
        QVERIFY(signInAs(caller, people));
        const qint64 readsBefore = peopleReads();
        AccountActions *actions = m_fx.container->read(accountActionsProvider).get();
        const auto answer = awaitTask(actions->setLocked(target, true));
        QVERIFY(answer && answer->ok());
        QCOMPARE(answer->value(), code);
        QTRY_COMPARE(peopleReads(), readsBefore + 1);

        if (code == QLatin1String("ok")) {
            // The locked account can no longer sign in; unlocking lets it in again.
            QVERIFY(m_backend.signIn(QStringLiteral("binh.tran"), kDemoPassword).isEmpty());
            const auto unlocked = awaitTask(actions->setLocked(target, false));
            QVERIFY(unlocked && unlocked->ok());
            QCOMPARE(unlocked->value(), QStringLiteral("ok"));
            QVERIFY(!m_backend.signIn(QStringLiteral("binh.tran"), kDemoPassword).isEmpty());
        }
    }

    void deletingAnAccountWithHistoryIsRefused()
    {
        ProviderSubscription people;
        QVERIFY(signInAs(QStringLiteral("an.nguyen"), people));
        const qint64 readsBefore = peopleReads();
        AccountActions *actions = m_fx.container->read(accountActionsProvider).get();
        const auto deleted = awaitTask(actions->deleteUser(kBinhId));
        QVERIFY(deleted);
        QVERIFY(!deleted->ok());
        QCOMPARE(deleted->error().code, QStringLiteral("23503"));
        QCOMPARE(deleteFailureText(deleted->error()),
                 QStringLiteral("Tài khoản này đã có tin nhắn / nhiệm vụ nên không xoá được. Dùng \"Khoá tài khoản\" "
                                "để chặn đăng nhập mà vẫn giữ lịch sử."));
        QTest::qWait(200);
        QCOMPARE(peopleReads(), readsBefore); // nothing reloaded
        Error other = Error::network(QStringLiteral("Connection refused"));
        QCOMPARE(deleteFailureText(other), QStringLiteral("Lỗi: Connection refused"));
    }

    void roleChangeWritesAndReloads()
    {
        ProviderSubscription people;
        QVERIFY(signInAs(QStringLiteral("an.nguyen"), people));
        const qint64 readsBefore = peopleReads();
        AccountActions *actions = m_fx.container->read(accountActionsProvider).get();
        const auto promoted = awaitTask(actions->setRole(kBinhId, true));
        QVERIFY(promoted && promoted->ok());
        QTRY_COMPARE(peopleReads(), readsBefore + 1);
        auto query = m_fx.client->from(QStringLiteral("profiles"));
        query.select(QStringLiteral("role")).eq(QStringLiteral("id"), kBinhId).single();
        const auto row = awaitTask(query.execute());
        QVERIFY(row && row->ok());
        QCOMPARE(row->value().data.toObject().value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
    }

    void createTaskPushesTheEmptyTaskForm()
    {
        ProviderSubscription people;
        QVERIFY(signInAs(QStringLiteral("an.nguyen"), people));
        auto [router, keep] = m_fx.container->watch(routerProvider);
        const qsizetype depth = router->stack().size();
        m_fx.container->read(accountActionsProvider)->createTask();
        QCOMPARE(router->stack().size(), depth + 1);
        QCOMPARE(router->currentLocation(), QStringLiteral("/tasks/new"));
        QVERIFY(router->stack().constLast().extra.isNull());
    }
};

QTEST_MAIN(TestAccountActions)
#include "tst_account_actions.moc"
