// The chat list against the local backend stand-in on a fake clock: the direct-chat resolver (an existing
// chat, a new one, refusals, the time-out, one at a time), the page state's rows under the model tester,
// and the outcome of the row's pin and mute writes.
#include "features/auth/providers/auth_controller.h"
#include "features/chat/chat_list/chat_list_controller.h"
#include "features/chat/chat_list/chat_row_actions.h"
#include "features/chat/chat_list/direct_chat_resolver.h"
#include "features/chat/providers/chat_pane.h"
#include "../group_list_fixture.h"
#include "devbackend_process.h"
#include "test_env.h"

#include <QAbstractItemModelTester>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBinh = u"a0000000-0000-4000-8000-000000000002"_s;
const QString kDung = u"a0000000-0000-4000-8000-000000000004"_s;
const QString kDmWithBinh = u"b0000000-0000-4000-8000-000000000003"_s;
const QString kTech = u"b0000000-0000-4000-8000-000000000001"_s;
const QString kBoard = u"00000000-0000-4000-8000-000000000b0a"_s;
const QString kCreateDm = u"POST /rest/v1/rpc/create_dm_group"_s;

QCoro::Task<> resolveInto(DirectChatResolver *r, QString userId, std::optional<std::optional<DirectChatOutcome>> *out)
{
    QCoro::Task<std::optional<DirectChatOutcome>> task = r->resolve(userId);
    *out = co_await std::move(task);
}

} // namespace

class TestChatList : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    GroupListFixture m_fx;

    bool open()
    {
        return m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s) && m_fx.waitReady();
    }
    DirectChatResolver *resolver() { return m_fx.container->read(directChatResolverProvider).get(); }
    RecordingHttpClient &http() { return *m_fx.me.http; }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init() { QVERIFY(m_backend.resetData()); }
    void cleanup() { m_fx.tearDown(); }

    void existingDirectChatOpensWithoutCall()
    {
        QVERIFY(open());
        std::optional<std::optional<DirectChatOutcome>> out;
        resolveInto(resolver(), kBinh, &out);
        QVERIFY(out && *out);
        QCOMPARE((*out)->groupId, kDmWithBinh);
        QCOMPARE(http().count(kCreateDm), 0);
        QVERIFY(!resolver()->isBusy());
    }

    // A new chat: one call, the answer at once, the list refreshed afterwards without being waited for.
    // Meanwhile a second tap for the same person is left to the first; one for another person (from
    // another view) waits its turn and then opens that person's chat.
    void newDirectChatIsMadeOnce()
    {
        QVERIFY(open());
        const qint64 loadsBefore = m_fx.previewCalls();
        std::optional<std::optional<DirectChatOutcome>> first, again, other;
        QSignalSpy resolved(resolver(), &DirectChatResolver::resolved);
        resolveInto(resolver(), kDung, &first);
        QCOMPARE(resolver()->pendingUserId(), kDung);
        resolveInto(resolver(), kDung, &again);
        QVERIFY(again && !*again); // the running one answers
        QVERIFY(!resolver()->start(kDung));
        QVERIFY(resolver()->start(kBinh)); // waits behind the running one
        resolveInto(resolver(), kBinh, &other);
        QVERIFY(other && !*other); // already waiting: left to that request
        QCOMPARE(resolver()->pendingUserId(), kDung);
        QTRY_VERIFY(first.has_value());
        QVERIFY(*first && (*first)->ok());
        const QString id = (*first)->groupId;
        QVERIFY(!id.isEmpty());
        QTRY_COMPARE(resolved.count(), 1);
        QCOMPARE(resolved.first().at(0).toString(), kBinh);
        QCOMPARE(resolved.first().at(1).toString(), kDmWithBinh);
        QCOMPARE(http().count(kCreateDm), 1);
        QVERIFY(!resolver()->isBusy());
        QTRY_VERIFY(m_fx.previewCalls() > loadsBefore);
        QTRY_VERIFY(m_fx.entry(id).has_value());
        QCOMPARE(m_fx.entry(id)->dmPeerIdText(), kDung);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("unknown person") << u"a0000000-0000-4000-8000-0000000000ff"_s << false << false << u"user not found"_s;
        QTest::newRow("network error") << kDung << true << false << u"refused by the test"_s;
        QTest::newRow("no answer in 10 s") << kDung << false << true << u"10 giây"_s;
    }

    void failuresAreReported()
    {
        QFETCH(QString, userId);
        QFETCH(bool, refuse);
        QFETCH(bool, hold);
        QFETCH(QString, errorPart);
        QVERIFY(open());
        if (refuse)
            http().failKeys.insert(kCreateDm);
        if (hold)
            http().holdIf = [](const supabase::HttpRequest &r) { return r.url.path().endsWith(u"create_dm_group"); };
        QSignalSpy failed(resolver(), &DirectChatResolver::failed);
        QSignalSpy resolved(resolver(), &DirectChatResolver::resolved);
        QVERIFY(resolver()->start(userId));
        if (hold) {
            m_fx.advance(DirectChatResolver::kTimeoutMs - 500);
            QVERIFY(resolver()->isBusy());
            m_fx.advance(1000);
        }
        QTRY_COMPARE(failed.count(), 1);
        const QString message = failed.first().at(1).toString();
        QVERIFY2(message.startsWith(u"Không thể mở cuộc trò chuyện: "_s), qPrintable(message));
        QVERIFY2(message.contains(errorPart), qPrintable(message));
        QVERIFY(!resolver()->isBusy()); // the spinner is gone
        if (hold) {
            http().release(); // a late answer changes nothing
            m_fx.settle();
        }
        QCOMPARE(resolved.count(), 0);
    }

    // The page state: the members of a search start a direct chat; opening on a narrow window asks for
    // the route, on a wide one selects.
    void pageOpensDirectChat()
    {
        QVERIFY(open());
        ChatListController page;
        page.attach(m_fx.container.get());
        QTRY_COMPARE(int(page.shown()), int(ChatListShown::List));
        QSignalSpy navigate(&page, &ChatListController::navigateRequested);
        page.setQuery(u"bình"_s);
        QTRY_COMPARE(page.members()->rowCount(), 1); // once the profiles are loaded
        page.openDirectChat(kBinh);
        QCOMPARE(navigate.count(), 1);
        QCOMPARE(navigate.first().at(0).toString(), u"/chat/"_s + kDmWithBinh);
        page.setWide(true);
        page.openDirectChat(kBinh);
        QCOMPARE(navigate.count(), 1);
        QCOMPARE(m_fx.container->read(selectedChatProvider)->selectedId(), kDmWithBinh);
    }

    // A new message moves its one row of the page's list; no reset.
    void newMessageMovesOneRow()
    {
        QVERIFY(open());
        ChatListController page;
        page.attach(m_fx.container.get());
        QTRY_COMPARE(int(page.shown()), int(ChatListShown::List));
        QAbstractItemModelTester tester(page.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(page.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy moves(page.rows(), &QAbstractItemModel::rowsMoved);
        QSignalSpy inserts(page.rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(page.rows(), &QAbstractItemModel::rowsRemoved);
        int pinned = 0;
        while (pinned < page.rows()->rowCount()
               && page.rows()->data(page.rows()->index(pinned), ChatRowsModel::GroupRole).value<GroupWithPreview>().pinned())
            ++pinned;
        const int before = page.rows()->rowOf(kBoard);
        QVERIFY(before > pinned); // the seed's board chat is not the newest
        Device binh;
        QVERIFY(binh.connect(m_backend.baseUrl(), m_backend.anonKey(), u"binh.tran"_s));
        supabase::PostgrestQuery q = binh.client->from(u"messages"_s);
        q.insert(QJsonObject{{u"group_id"_s, kBoard}, {u"sender_id"_s, binh.userId()}, {u"content"_s, u"mới"_s}});
        QVERIFY(!binh.run(q).isUndefined());
        QTRY_COMPARE(page.rows()->rowOf(kBoard), pinned);
        QCOMPARE(moves.count(), 1);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(removals.count(), 0);
    }

    void pinOutcome_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("written") << false;
        QTest::newRow("refused") << true;
    }

    // The success toast only once the write is stored; a refusal reports its error and the row returns.
    void pinOutcome()
    {
        QFETCH(bool, refuse);
        QVERIFY(open());
        if (refuse)
            http().failKeys.insert(u"PATCH /rest/v1/group_members"_s);
        ChatRowActions actions;
        actions.attach(m_fx.container.get());
        QSignalSpy ok(&actions, &ChatRowActions::succeeded);
        QSignalSpy failed(&actions, &ChatRowActions::failed);
        QVERIFY(!m_fx.entry(kTech)->pinned());
        actions.pin(kTech);
        QVERIFY(m_fx.entry(kTech)->pinned()); // at once
        QCOMPARE(ok.count() + failed.count(), 0);
        if (refuse) {
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(failed.first().at(0).toString(), u"Thao tác thất bại: refused by the test"_s);
            QCOMPARE(ok.count(), 0);
            QTRY_VERIFY(!m_fx.entry(kTech)->pinned());
        } else {
            QTRY_COMPARE(ok.count(), 1);
            QCOMPARE(ok.first().at(0).toString(), u"Đã ghim lên đầu danh sách"_s);
            QCOMPARE(failed.count(), 0);
        }
    }

    void muteOutcome()
    {
        QVERIFY(open());
        ChatRowActions actions;
        actions.attach(m_fx.container.get());
        QSignalSpy ok(&actions, &ChatRowActions::succeeded);
        actions.mute(kBoard, std::chrono::hours(8), u"trong 8 giờ"_s);
        QTRY_COMPARE(ok.count(), 1);
        QCOMPARE(ok.first().at(0).toString(), u"Đã tắt thông báo trong 8 giờ"_s);
        QCOMPARE(*m_fx.entry(kBoard)->mutedUntil(), m_fx.clock.now().addSecs(8 * 3600));
        http().failKeys.insert(u"PATCH /rest/v1/group_members"_s);
        QSignalSpy failed(&actions, &ChatRowActions::failed);
        actions.unmuteChat(kBoard);
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.first().at(0).toString().startsWith(u"Thao tác thất bại: "_s));
        QCOMPARE(ok.count(), 1);
    }
};

QTEST_MAIN(TestChatList)
#include "tst_chat_list.moc"
