/*
 * Checks the state behind the chat pane: the selected chat, the open topic post and the info
 * panel's switch, plus the width at which the layout turns wide. The three controllers are read
 * from one ProviderContainer and react to each other, so a new selection closes the topic but
 * leaves the panel alone. They also follow the signed-in user, which is why the sign-in feature is
 * made the source of the current user before the first test. The last test drives real sign-ins
 * against a canned server and checks that only a change of person empties the pane.
 */
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/chat_pane.h"

#include "providers/current_user.h"
#include "supabase/session_store.h"
#include "supabase/supabase_client.h"

#include "await_task.h"
#include "canned_http_server.h"
#include "memory_session_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace kv;
using namespace kv::supabase;
using namespace Qt::StringLiterals;

namespace {

// Builds a post from the three fields given here. The result is taken with value() and no check,
// so the row must stay one that fromJson accepts.
Message topicPost(const QString &id)
{
    const auto m = Message::fromJson(QJsonObject{{u"id"_s, id}, {u"group_id"_s, u"g1"_s}, {u"sender_id"_s, u"u1"_s}});
    return m.value();
}

} // namespace

class TestChatPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useAuthAsCurrentUser(); } // the signed-in user comes from the sign-in feature

    void wideLayoutStartsAt900_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        // The limit itself counts as wide, so the rows sit just below it and exactly on it.
        QTest::newRow("899.9") << 899.9 << false;
        QTest::newRow("900") << 900.0 << true;
        QTest::newRow("1280") << 1280.0 << true;
        // Every ordered comparison with NaN is false, so "width >= 900" gives false here. Turned
        // round to "not below 900" the same rule would give true, and this row would fail.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
    }
    void wideLayoutStartsAt900()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QCOMPARE(isWideLayout(width), wide);
    }

    // Walks one container through a series of selections. Each step starts from the state the one
    // before left, so the order of the lines matters.
    void selectingAnotherChatClosesTheTopicButNotTheInfoPanel()
    {
        ProviderContainer c;
        auto chat = c.read(selectedChatProvider);
        auto topic = c.read(topicDetailProvider);
        auto info = c.read(chatInfoOpenProvider);
        QCOMPARE(chat->state(), std::nullopt);
        QVERIFY(!info->state());

        chat->select(u"g1"_s);
        // toggle() returns the new state: true here from closed, then false and true again further
        // down.
        QVERIFY(info->toggle());
        topic->setState(topicPost(u"m1"_s));

        chat->select(u"g1"_s); // the same chat: the topic stays
        QVERIFY(topic->isOpen());

        // The spy is attached after the earlier selections, so it counts only the change to g2,
        // which must be announced exactly once.
        QSignalSpy selected(chat.get(), &SelectedChatController::stateChanged);
        chat->select(u"g2"_s);
        QCOMPARE(chat->state(), std::optional(u"g2"_s));
        QCOMPARE(selected.size(), 1);
        QVERIFY(!topic->isOpen());
        QVERIFY(info->state());

        QVERIFY(!info->toggle());
        QVERIFY(info->toggle());
        info->close();
        QVERIFY(!info->state());

        chat->select(QString()); // an empty id selects none
        QCOMPARE(chat->state(), std::nullopt);

        // The same controllers for the whole process.
        QCoreApplication::processEvents();
        // Compared after pending events have run, so anything the changes above had queued has had
        // its turn.
        QCOMPARE(c.read(selectedChatProvider).get(), chat.get());
    }

    // Signs in as one person, out, in as the same person and then in as another, watching the
    // three controllers throughout. Emptying the pane hangs on the user id becoming a different
    // one, not on the sign-out.
    void selectionStartsEmptyForAnotherUser()
    {
        kv::test::CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const kv::test::CannedHttpServer::Request &r) -> std::optional<kv::test::CannedHttpServer::Reply> {
            if (r.target.startsWith("/auth/v1/logout"))
                return kv::test::CannedHttpServer::Reply{204, {}, {}};
            const QString email = QJsonDocument::fromJson(r.body).object().value(u"email"_s).toString();
            const QString userId = email.section(u'@', 0, 0);
            const QJsonObject session{{u"access_token"_s, QString(u"acc-"_s + userId)},
                                      {u"token_type"_s, u"bearer"_s},
                                      {u"expires_in"_s, 3600},
                                      {u"refresh_token"_s, QString(u"ref-"_s + userId)},
                                      {u"user"_s, QJsonObject{{u"id"_s, userId}, {u"email"_s, email}}}};
            return kv::test::CannedHttpServer::json(200, QJsonDocument(session).toJson(QJsonDocument::Compact));
        });
        kv::test::MemorySessionStore store;
        // The options hold a plain pointer to the store, so the store is declared first and
        // outlives the client.
        SupabaseClient client(SupabaseOptions{server.baseUrl(), u"anon-key"_s, &store, nullptr, false});
        setSupabaseClient(&client);
        // awaitTask may give back an empty value, so r is tested before ok() is asked.
        const auto signIn = [&](const QString &email) {
            const auto r = kv::test::awaitTask(client.auth()->signInWithPassword(email, u"pw"_s));
            return r && r->ok();
        };

        ProviderContainer c;
        QVERIFY(signIn(u"an@kv.vn"_s));
        auto chat = c.read(selectedChatProvider);
        auto topic = c.read(topicDetailProvider);
        auto info = c.read(chatInfoOpenProvider);
        chat->select(u"g1"_s);
        info->toggle();
        topic->setState(topicPost(u"m1"_s));

        // Signing out and in again as the same person keeps the selection.
        QVERIFY(kv::test::awaitTask(client.auth()->signOut(SignOutScope::Local)));
        // Signed out, the user id is an empty string. The selection has to get through this state,
        // or the same person would come back to an empty pane.
        QCOMPARE(*c.read(currentUserIdProvider), QString());
        QVERIFY(signIn(u"an@kv.vn"_s));
        QCOMPARE(chat->state(), std::optional(u"g1"_s));
        QVERIFY(topic->isOpen());
        QVERIFY(info->state());

        // Another user starts with an empty pane.
        QVERIFY(signIn(u"binh@kv.vn"_s));
        QCOMPARE(*c.read(currentUserIdProvider), u"binh"_s);
        QCOMPARE(chat->state(), std::nullopt);
        QVERIFY(!topic->isOpen());
        QVERIFY(!info->state());
        // The state was reset inside the same controller, so handles taken before the change of
        // user still point to the live one.
        QCOMPARE(c.read(selectedChatProvider).get(), chat.get());

        // The client is local to this test, so the global pointer to it is cleared before it goes
        // out of scope.
        setSupabaseClient(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestChatPane)
#include "tst_chat_pane.moc"
