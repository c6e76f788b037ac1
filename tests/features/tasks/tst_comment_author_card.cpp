// A comment author's card against the local backend: the groups shared with the author (direct chats and
// groups outside the user's list left out, notification channels marked "Bot"), and "Nhắn tin": an existing
// direct chat opens without a call, else one `create_dm_group`, and a failure is told and can be tried again.
#include "task_actions_fixture.h"
#include "test_env.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_pane.h"
#include "router/router_provider.h"
#include "features/tasks/comments/comment_author_card.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

class TestCommentAuthorCard : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    std::unique_ptr<supabase::SupabaseClient> m_dead;

    // The signed-in user's group list, loaded.
    bool groupsLoaded(ProviderSubscription &sub)
    {
        auto [all, s] = m.fx.container->watch(allGroupsProvider);
        sub = std::move(s);
        return m.fx.settleUntil([&] { return all->hasList(); });
    }
    std::unique_ptr<CommentAuthorCardState> card(const QString &author)
    {
        auto c = std::make_unique<CommentAuthorCardState>();
        c->attach(m.fx.container.get());
        c->setUserId(author);
        return c;
    }
    QStringList groupIds(const CommentAuthorCardState &c) const
    {
        QStringList out;
        for (const QVariant &g : c.groups())
            out << g.toMap().value(u"id"_s).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
    }
    void init() { QVERIFY(m.backend.resetData()); }
    void cleanup()
    {
        m.fx.tearDown();
        m_dead.reset();
    }

    void sharedGroupsLeaveOutDirectChatsAndOthersGroups()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        QVERIFY(groupsLoaded(sub));
        auto c = card(seed::kBinhId);
        QVERIFY(c->loading());
        QVERIFY(m.fx.settleUntil([&] { return !c->loading(); }));
        const QStringList ids = groupIds(*c);
        QVERIFY(ids.contains(seed::kBoardGroup));
        QVERIFY(!ids.contains(seed::kDmAnBinh));   // a direct chat is not a shared group
        QVERIFY(!ids.contains(seed::kSalesGroup)); // Bình's group that An is not in
        QCOMPARE(c->sharedCount(), int(ids.size()));
        bool botMarked = false;
        for (const QVariant &g : c->groups())
            if (g.toMap().value(u"id"_s) == u"b0000000-0000-4000-8000-000000000006"_s)
                botMarked = g.toMap().value(u"bot"_s).toBool();
        QVERIFY(botMarked);
    }

    void anExistingDirectChatOpensWithoutACall()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        QVERIFY(groupsLoaded(sub));
        auto c = card(seed::kBinhId);
        QSignalSpy ready(c.get(), &CommentAuthorCardState::chatReady);
        c->openDm();
        QVERIFY(m.fx.settleUntil([&] { return ready.size() == 1; }));
        QCOMPARE(ready.first().first().toString(), seed::kDmAnBinh);
        QCOMPARE(m.sent(u"POST /rest/v1/rpc/create_dm_group"_s), 0);
    }

    void aMissingDirectChatIsMadeOnceOrTheFailureTold()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        QVERIFY(groupsLoaded(sub));
        auto c = card(seed::kDungId);
        QVERIFY(m.fx.settleUntil([&] { return !c->loading(); }));
        // Offline: told, and "Nhắn tin" works again.
        QSignalSpy errors(c.get(), &CommentAuthorCardState::errorToast);
        m_dead = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{QUrl(u"http://127.0.0.1:9"_s), m.backend.anonKey(), m.fx.store.get(), m.fx.http, false});
        supabase::setSupabaseClient(m_dead.get());
        c->openDm();
        QVERIFY(m.fx.advanceUntil([&] { return errors.size() == 1; }, 20000));
        supabase::setSupabaseClient(m.fx.client.get());
        QVERIFY(errors.first().first().toString().startsWith(u"Không thể mở cuộc trò chuyện: "_s));
        QVERIFY(!c->openingDm());
        // Online: one call makes it.
        const int calls = m.sent(u"POST /rest/v1/rpc/create_dm_group"_s);
        QSignalSpy ready(c.get(), &CommentAuthorCardState::chatReady);
        c->openDm();
        QVERIFY(c->openingDm());
        c->openDm(); // a second press while opening does nothing
        QVERIFY(m.fx.settleUntil([&] { return ready.size() == 1; }));
        QCOMPARE(m.sent(u"POST /rest/v1/rpc/create_dm_group"_s), calls + 1);
        QVERIFY(!ready.first().first().toString().isEmpty());
    }

    // A chat opened from the card is where the user lands: on a wide window the pane's selection and
    // "/chat" ("/notifications" for a notification channel), not only a selection behind the task.
    void aChatOpensAsTheShellOpensIt_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QString>("selected");
        const QString bot = u"b0000000-0000-4000-8000-000000000006"_s;
        QTest::newRow("wide") << true << QString(seed::kDmAnBinh) << QStringList{u"/chat"_s} << QString(seed::kDmAnBinh);
        QTest::newRow("wide, a bot group") << true << bot << QStringList{u"/notifications"_s} << bot;
        QTest::newRow("narrow") << false << QString(seed::kDmAnBinh)
                                << QStringList{u"/tasks"_s, u"/chat/"_s + seed::kDmAnBinh} << QString();
    }
    void aChatOpensAsTheShellOpensIt()
    {
        QFETCH(bool, wide);
        QFETCH(QString, group);
        QFETCH(QStringList, stack);
        QFETCH(QString, selected);
        QVERIFY(m.open());
        ProviderSubscription sub;
        QVERIFY(groupsLoaded(sub));
        auto [router, routerSub] = m.fx.container->watch(routerProvider);
        router->go(u"/tasks"_s);
        auto c = card(seed::kBinhId);
        QVERIFY(m.fx.settleUntil([&] { return !c->loading(); }));
        c->openChat(group, wide);
        QStringList locations;
        for (const RouteEntry &e : router->stack())
            locations << e.location;
        QCOMPARE(locations, stack);
        QCOMPARE(m.fx.container->read(selectedChatProvider)->selectedId(), selected);
    }
};

QTEST_MAIN(TestCommentAuthorCard)
#include "tst_comment_author_card.moc"
