// The chat room's state against the local backend over loopback: the seeded project group's rows
// (dividers, runs, reader avatars, the sent check) under QAbstractItemModelTester, a live message from
// another member arriving as one insert (never a reset), the header, and the open-chat mark when one
// room follows another.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "test_env.h"

#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "features/chat/room/chat_row_model.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {
// These ids must match the data the local backend is seeded with, as must the names and counts
// compared below.
const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;
const QString kTech = u"b0000000-0000-4000-8000-000000000001"_s;
const QString kBinh = u"a0000000-0000-4000-8000-000000000002"_s;
const QString kNewest = u"c0000000-0000-4000-8000-000000000215"_s;  // An's, read by five members
const QString kHoaReply = u"c0000000-0000-4000-8000-000000000209"_s; // read up to by Lan
} // namespace

// One backend process serves the whole class, while the data, client and provider container are
// made anew for each test. That lets a test post messages without changing what the next one
// finds.
class TestChatRoom : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    kv::test::MemorySessionStore m_store;
    // The client holds a pointer to m_store, and the container reads through the global client
    // that init() sets. cleanup() therefore takes them down in the reverse order.
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_keep;

    // The caller owns the room, and destroying it is how a test leaves the chat. The group is set
    // before attach(), so the room already knows its chat when it gets the container.
    std::unique_ptr<ChatRoomController> openRoom(const QString &groupId)
    {
        auto room = std::make_unique<ChatRoomController>();
        room->setGroupId(groupId);
        room->attach(m_container.get());
        return room;
    }

    // Waits up to 15 seconds for the messages, the member count in the header and the readers of
    // the newest row. Waiting for the rows alone could let a test compare avatars that have not
    // come yet. It suits only a room whose newest message has been read by someone, as otherwise
    // the last condition is never met.
    bool settled(ChatRoomController &room)
    {
        return QTest::qWaitFor([&] {
            // messages() can be null, so it is tested before use, and the row count is checked
            // before row 0 is read.
            return room.messages() && !room.messages()->isLoading() && room.rows()->rowCount() > 0
                   && room.statusText().endsWith(u"thành viên"_s)
                   && room.rows()->data(room.rows()->index(0), ChatRowModel::ReadersRole).toList().size() > 0;
        }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // The order matters: the data is reset before anyone signs in, and the global client is set
    // before the container that depends on it is made.
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        // An empty answer from awaitTask is turned into a failed result, so it fails the check
        // just as a refused initialize() does.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        // Keeps a listener on the user id for the length of the test. The wait below then polls
        // until the sign-in has reached the provider, since rooms opened earlier would see no
        // user.
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
    }

    // Listeners go before the container they belong to, and the global pointer is cleared before
    // its client is destroyed. Emptying the store keeps this test's session from reaching the next
    // one.
    void cleanup()
    {
        m_keep.clear();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        m_store.kept.clear();
    }

    void seededRowsAndALiveMessage()
    {
        std::unique_ptr<ChatRoomController> room = openRoom(kProject);
        ChatRowModel *rows = room->rows();
        // Attached while the room is still loading, so the model's first fill is checked for
        // consistency as well as the later live insert.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(settled(*room));
        QCOMPARE(room->title(), u"Dự án Kestrovane"_s);
        QCOMPARE(room->statusText(), u"7 thành viên"_s);
        QVERIFY(room->senderNamesShown() && room->reverseList() && !room->locked());

        // 15 messages, a day divider on each of the two days and a time divider after the long gap.
        QCOMPARE(rows->rowCount(), 18);
        const auto at = [rows](int row, int role) { return rows->data(rows->index(row), role); };
        QCOMPARE(at(0, ChatRowModel::KeyRole).toString(), kNewest);
        // The list is reversed: index 0 is the newest message, and the last index is the divider
        // above the oldest one.
        QCOMPARE(at(rows->rowCount() - 1, ChatRowModel::RowKindRole).toInt(), int(ChatRow::Divider));
        int dividers = 0, timeDividers = 0;
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (at(i, ChatRowModel::RowKindRole).toInt() == int(ChatRow::Divider)) {
                ++dividers;
                // The two kinds of divider are told apart by length: a text of five characters is
                // taken as a time, others as a day.
                timeDividers += at(i, ChatRowModel::DividerTextRole).toString().size() == 5 ? 1 : 0; // "HH:mm"
            }
        }
        QCOMPARE(dividers, 3);
        QCOMPARE(timeDividers, 1);
        // Five readers on the newest: four avatars and "+1"; read, so no sent check.
        QCOMPARE(at(0, ChatRowModel::ReadersRole).toList().size(), 4);
        QCOMPARE(at(0, ChatRowModel::MoreReadersRole).toInt(), 1);
        QVERIFY(!at(0, ChatRowModel::SentRole).toBool());
        const int hoa = rows->rowOfMessage(kHoaReply);
        // Above 0 means the message was found and is not the newest row.
        QVERIFY(hoa > 0);
        QCOMPARE(at(hoa, ChatRowModel::ReadersRole).toList().value(0).toMap().value(u"displayName"_s).toString(), u"Võ Thị Lan"_s);
        // The newest is the user's own, on the own colours, and answers nothing; Hoa's answers a message.
        QVERIFY(at(0, ChatRowModel::OwnStyleRole).toBool() && !at(0, ChatRowModel::QuoteRole).toBool());
        QVERIFY(!at(hoa, ChatRowModel::OwnStyleRole).toBool() && at(hoa, ChatRowModel::QuoteRole).toBool());

        // Bình writes: one insert at the bottom, no reset; the newest own message keeps its readers.
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        // Bình signs in apart from the room's client and posts straight to the backend. The room
        // learns of the message only through its live updates, not through a send of its own.
        const QString token = m_backend.signIn(u"binh.tran"_s, u"kestrovane-demo"_s);
        const QJsonObject row{{u"group_id"_s, kProject}, {u"sender_id"_s, kBinh}, {u"content"_s, u"Đã xem, ổn rồi!"_s}};
        QByteArray reply;
        const int status = m_backend.request("POST", u"/rest/v1/messages"_s, QJsonDocument(row).toJson(QJsonDocument::Compact),
                                             {{"apikey", m_backend.anonKey().toUtf8()},
                                              {"Authorization", "Bearer " + token.toUtf8()},
                                              {"Content-Type", "application/json"}},
                                             &reply);
        QVERIFY2(status < 300, reply.constData());
        // 18 rows become 20, because the seeded messages are from earlier days and the new one
        // needs a divider for today.
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 20, 10000); // the message and today's day divider
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row. The message at 0 and
        // its divider at 1 must arrive together as the range 0 to 1.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 1);
        QCOMPARE(at(0, ChatRowModel::MessageRole).value<Message>().content(), u"Đã xem, ổn rồi!"_s);
        // With the divider above it and nothing after it, the message both opens and closes its
        // run.
        QVERIFY(at(0, ChatRowModel::FirstInRunRole).toBool() && at(0, ChatRowModel::LastInRunRole).toBool());
        QCOMPARE(rows->rowOfMessage(kNewest), 2);
    }

    // The rooms overlap as they do when one page replaces another: the second opens while the
    // first still lives. A closing room may clear the mark only if the mark still names its own
    // chat, or the first would wipe out the second's.
    void aNewRoomBeforeTheOldOnesEndKeepsTheOpenChat()
    {
        std::unique_ptr<ChatRoomController> first = openRoom(kTech);
        // Compared without waiting: the mark is set by the time openRoom returns.
        QCOMPARE(activeChatGroupId().value_or(QString()), kTech);
        std::unique_ptr<ChatRoomController> second = openRoom(kProject);
        QCOMPARE(activeChatGroupId().value_or(QString()), kProject);
        first.reset();
        QCOMPARE(activeChatGroupId().value_or(QString()), kProject);
        second.reset();
        QVERIFY(!activeChatGroupId().has_value());
    }

    void retryLoadsTheMessagesAgain()
    {
        std::unique_ptr<ChatRoomController> room = openRoom(kProject);
        QVERIFY(settled(*room));
        // Kept only to be compared. The retry replaces the notifier, so this pointer must not be
        // followed afterwards.
        MessagesNotifier *before = room->messages();
        QSignalSpy changed(room.get(), &ChatRoomController::messagesChanged);
        room->retry();
        // messages() may be null between the old notifier and the new one, so it is tested before
        // the comparison.
        QTRY_VERIFY(changed.count() > 0 && room->messages() && room->messages() != before);
        QTRY_COMPARE_WITH_TIMEOUT(room->rows()->rowCount(), 18, 10000);
    }
};

QTEST_MAIN(TestChatRoom)
#include "tst_chat_room.moc"
