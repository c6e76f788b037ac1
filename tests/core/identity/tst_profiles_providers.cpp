// The profile providers against the local backend stand-in, signed in through the controller.
#include "devbackend_process.h"
#include "identity_fixture.h"
#include "test_env.h"

#include "providers/current_user.h"
#include "providers/profiles_providers.h"

#include <QTcpServer>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBoardGroupId = u"00000000-0000-4000-8000-000000000b0a"_s;
const QString kAnId = u"a0000000-0000-4000-8000-000000000001"_s;
const QString kBinhId = u"a0000000-0000-4000-8000-000000000002"_s;

// Keeps the provider alive and waits until its value is no longer loading.
template<typename T>
std::shared_ptr<AsyncValue<T>> settled(ProviderContainer &container, const Provider<AsyncValue<T>> &p,
                                       ProviderSubscription *keep)
{
    *keep = container.listen(p, {});
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        auto v = container.read(p);
        if (v && !v->isLoading())
            return v;
        QTest::qWait(20);
    }
    return nullptr;
}

} // namespace

class TestProfilesProviders : public QObject
{
    Q_OBJECT

private:
    kv::test::DevBackendProcess m_backend;
    kv::test::IdentityFixture m_fx;

    bool signIn(const QString &userName)
    {
        AuthController *c = m_fx.controller();
        const auto message = kv::test::awaitTask(c->signIn(userName, u"kestrovane-demo"_s));
        return message && !*message && kv::test::waitSettled(c, true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QCoreApplication::setApplicationName(u"kestrovane-tst-profiles-providers"_s);
        kv::test::IdentityFixture::initProcess(u"profiles-providers"_s);
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        QVERIFY(m_fx.connect(m_backend.baseUrl(), m_backend.anonKey()));
    }

    void cleanup() { m_fx.tearDown(); }

    void allProfilesAreTheSeededPeopleByName()
    {
        QVERIFY(signIn(u"binh.tran"_s));
        ProviderSubscription keep;
        const auto all = settled(*m_fx.container, allProfilesProvider, &keep);
        QVERIFY(all && all->hasValue());
        const QList<Profile> &people = all->value();
        QCOMPARE(people.size(), 20);
        QStringList names;
        for (const Profile &p : people)
            names << p.displayName();
        QVERIFY(names.contains(u"Nguyễn Văn An"_s));
        const auto locked = std::find_if(people.begin(), people.end(),
                                         [](const Profile &p) { return p.username() == u"vinh.phan"_s; });
        QVERIFY(locked != people.end() && locked->isDisabled());
        QVERIFY(std::any_of(people.begin(), people.end(), [](const Profile &p) { return p.isBot(); }));
    }

    void isBoardMemberFollowsTheUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("member");
        QTest::newRow("board member") << u"an.nguyen"_s << true;
        QTest::newRow("not on the board") << u"dung.pham"_s << false;
    }
    void isBoardMemberFollowsTheUser()
    {
        QFETCH(QString, user);
        QFETCH(bool, member);
        QVERIFY(signIn(user));
        ProviderSubscription keep;
        const auto answer = settled(*m_fx.container, isBoardMemberProvider, &keep);
        QVERIFY(answer && answer->hasValue());
        QCOMPARE(answer->value(), member);

        // Another user: the provider follows.
        QVERIFY(signIn(member ? u"dung.pham"_s : u"an.nguyen"_s));
        QTRY_VERIFY(!m_fx.container->read(isBoardMemberProvider)->isLoading()
                    && m_fx.container->read(isBoardMemberProvider)->value() == !member);
    }

    void groupMembersCarryTheirGroupRole()
    {
        QVERIFY(signIn(u"an.nguyen"_s));
        ProviderSubscription keep;
        const auto members = settled(*m_fx.container, groupMembersProvider(kBoardGroupId), &keep);
        QVERIFY(members && members->hasValue());
        QHash<QString, QString> roles;
        for (const Profile &p : members->value())
            roles.insert(p.id(), p.role());
        QCOMPARE(roles.size(), 3);
        QCOMPARE(roles.value(kAnId), u"admin"_s);
        QCOMPARE(roles.value(kBinhId), u"member"_s);

        // An avatar change re-reads every member list.
        const qint64 before = m_fx.requests("GET /rest/v1/group_members");
        QVERIFY(!*kv::test::awaitTask(m_fx.controller()->setAvatarUrl(u"https://cdn.example/an.png"_s)));
        QTRY_COMPARE(m_fx.requests("GET /rest/v1/group_members"), before + 1);
        QTRY_VERIFY(!m_fx.container->read(groupMembersProvider(kBoardGroupId))->isLoading());
        const auto reread = m_fx.container->read(groupMembersProvider(kBoardGroupId));
        const auto an = std::find_if(reread->value().begin(), reread->value().end(),
                                     [](const Profile &p) { return p.id() == kAnId; });
        QVERIFY(an != reread->value().end());
        QCOMPARE(an->avatarUrl(), std::optional<QString>(u"https://cdn.example/an.png"_s));
    }

    void profileById()
    {
        QVERIFY(signIn(u"an.nguyen"_s));
        const qint64 before = m_fx.counter.total();
        ProviderSubscription keepEmpty;
        const auto none = settled(*m_fx.container, profileByIdProvider(QString()), &keepEmpty);
        QVERIFY(none && none->hasValue() && !none->value());
        QCOMPARE(m_fx.counter.total(), before); // no query for an empty id

        ProviderSubscription keep;
        const auto binh = settled(*m_fx.container, profileByIdProvider(kBinhId), &keep);
        QVERIFY(binh && binh->hasValue() && binh->value());
        QCOMPARE(binh->value()->username(), std::optional<QString>(u"binh.tran"_s));
        ProviderSubscription keepMissing;
        const auto missing = settled(*m_fx.container, profileByIdProvider(u"a0000000-0000-4000-8000-0000000000ff"_s),
                                     &keepMissing);
        QVERIFY(missing && missing->hasValue() && !missing->value());
    }

    void userDepartments()
    {
        QVERIFY(signIn(u"an.nguyen"_s));
        ProviderSubscription keep;
        const auto departments = settled(*m_fx.container, userDepartmentsProvider, &keep);
        QVERIFY(departments && departments->hasValue());
        QCOMPARE(departments->value().size(), 19);
        QCOMPARE(departments->value().value(kAnId), u"Ban giám đốc"_s);
    }

    void userDepartmentsWithoutConnectionIsEmpty()
    {
        m_fx.tearDown();
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        const QUrl dead(u"http://127.0.0.1:%1"_s.arg(s.serverPort()));
        s.close();
        QVERIFY(m_fx.connect(dead, m_backend.anonKey()));
        ProviderSubscription keep;
        const auto departments = settled(*m_fx.container, userDepartmentsProvider, &keep);
        QVERIFY(departments && departments->hasValue() && !departments->hasError());
        QVERIFY(departments->value().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProfilesProviders)
#include "tst_profiles_providers.moc"
