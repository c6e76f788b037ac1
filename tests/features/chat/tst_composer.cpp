// The composer against the local backend over loopback: a formatted text with a picked mention sent
// as a reply, an edit that keeps the text typed before it and the chat's draft, drafts restored into
// a new composer, and a sticker and buzz in a direct chat with the buzz cool-down on a fake clock.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "test_env.h"

#include "features/chat/composer/composer_controller.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s;
const QString kNewest = u"c0000000-0000-4000-8000-000000000215"_s;  // An's own
const QString kHoaReply = u"c0000000-0000-4000-8000-000000000209"_s;
const QChar kZw(0x200B);
} // namespace

class TestComposer : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    FakeClock m_fake{QDateTime::currentDateTimeUtc()}; // outlives the container, whose timers may use it
    kv::test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_keep;

    struct Room
    {
        std::unique_ptr<ChatRoomController> room;
        std::unique_ptr<ComposerController> composer;
    };

    Room open(const QString &groupId)
    {
        Room r{std::make_unique<ChatRoomController>(), std::make_unique<ComposerController>()};
        r.room->setGroupId(groupId);
        r.room->attach(m_container.get());
        r.composer->setRoom(r.room.get());
        r.composer->attach(m_container.get());
        return r;
    }

    static bool loaded(const Room &r)
    {
        return QTest::qWaitFor([&] { return r.room->messages() && !r.room->messages()->isLoading()
                                            && r.room->messages()->count() > 0; }, 15000);
    }

    // The stored (not pending) message of the room that matches.
    static std::optional<Message> arrived(const Room &r, const std::function<bool(const Message &)> &match)
    {
        std::optional<Message> found;
        QTest::qWaitFor([&] {
            for (const Message &m : r.room->messages()->messages()) {
                if (!m.isPending() && match(m)) {
                    found = m;
                    return true;
                }
            }
            return false;
        }, 10000);
        return found;
    }

    ChatDraftsController &drafts() { return *m_container->read(chatDraftsProvider); }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
        m_keep.push_back(m_container->listen(chatDraftsProvider, {}));
        { auto loading = drafts().ensureLoaded(); QVERIFY(QTest::qWaitFor([&] { return drafts().isLoaded(); }, 10000)); }
    }

    void cleanup()
    {
        m_keep.clear();
        m_container.reset();
        setClock(nullptr);
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        m_store.kept.clear();
    }

    void formattedReplyWithAMention()
    {
        Room r = open(kProject);
        QVERIFY(loaded(r));
        r.room->setReplyTo(*r.room->messages()->messageById(kHoaReply));
        ComposerController &c = *r.composer;
        c.setValue(u"@"_s, 1);
        QVERIFY(QTest::qWaitFor([&] { return c.candidates().size() > 1; }, 10000));
        QCOMPARE(c.candidates().first().id, u"__all__"_s);
        QVERIFY(c.handleKey(Qt::Key_Up, Qt::NoModifier)); // stays on the first row
        QCOMPARE(c.mentionIndex(), 0);
        for (int i = 0; i < c.candidates().size() + 2; ++i)
            c.handleKey(Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(c.mentionIndex(), c.candidates().size() - 1); // stops at the last
        const MentionCandidate last = c.candidates().last();
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::ShiftModifier)); // inserts the mention, no line break
        const QString token = u'@' + last.displayName;
        QCOMPARE(c.text(), token + kZw + u' ');
        QCOMPARE(c.mentionRanges(), (QList<MentionRange>{{0, int(token.size())}}));
        QVERIFY(!c.mentionOpen());

        c.setValue(c.text() + u"**Chào**"_s, int(c.text().size()) + 8);
        QCOMPARE(drafts().draftOf(kProject), c.text());
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(c.text().isEmpty());
        QVERIFY(drafts().draftOf(kProject).isEmpty());
        const std::optional<Message> sent = arrived(r, [](const Message &m) { return m.content().contains(u"<b>Chào</b>"_s); });
        QVERIFY(sent);
        QCOMPARE(sent->contentType(), u"html"_s);
        QCOMPARE(sent->content(), token + kZw + u" <b>Chào</b>"_s);
        QCOMPARE(sent->replyToText(), kHoaReply);
        QVERIFY(QTest::qWaitFor([&] { return !c.sending(); }, 5000));
        QVERIFY(!r.room->hasReplyTo());
    }

    void editKeepsTheTextTypedBefore()
    {
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        c.setValue(u"half typed  "_s, 4);
        c.addMentionRange(0, 4);
        QCOMPARE(drafts().draftOf(kProject), u"half typed  "_s);

        r.room->setEditing(*r.room->messages()->messageById(kNewest));
        QCOMPARE(c.text(), r.room->messages()->messageById(kNewest)->content());
        c.setValue(u"**x**"_s, 5);
        QCOMPARE(drafts().draftOf(kProject), u"half typed  "_s); // nothing typed in edit mode is saved
        c.send();
        QVERIFY(!r.room->hasEditing());
        QCOMPARE(c.text(), u"half typed  "_s);
        QCOMPARE(c.cursorPosition(), 4);
        QCOMPARE(c.mentionRanges(), (QList<MentionRange>{{0, 4}}));
        QCOMPARE(drafts().draftOf(kProject), u"half typed  "_s);
        const std::optional<Message> edited = arrived(r, [](const Message &m) { return m.id() == kNewest && m.content() == u"**x**"_s; });
        QVERIFY(edited);
        QCOMPARE(edited->contentType(), u"text"_s);

        // Cancelling brings the text back as well.
        r.room->setEditing(*edited);
        c.cancelEdit();
        QCOMPARE(c.text(), u"half typed  "_s);
        QCOMPARE(drafts().draftOf(kProject), u"half typed  "_s);
    }

    void draftsComeBack()
    {
        drafts().setDraft(kProject, u"  hi  "_s);
        drafts().setDraft(kDm, u"   "_s);
        QVERIFY(!drafts().drafts().contains(kDm)); // spaces only are never stored
        Room r = open(kProject);
        QCOMPARE(r.composer->text(), u"  hi  "_s);
        QCOMPARE(r.composer->cursorPosition(), 6);
        QVERIFY(!r.composer->focused());
        r.composer->setValue(u"  hi  x"_s, 7);
        { auto loading = drafts().ensureLoaded(); QVERIFY(QTest::qWaitFor([&] { return drafts().isLoaded(); }, 10000)); }
        QTest::qWait(50);
        QCOMPARE(r.composer->text(), u"  hi  x"_s); // the second fill never overwrites typing
        r.composer->setValue(QString(), 0);
        QVERIFY(!drafts().drafts().contains(kProject));
    }

    void stickerAndBuzzInADirectChat()
    {
        Room r = open(kDm);
        QVERIFY(QTest::qWaitFor([&] { return r.room->messages() && !r.room->messages()->isLoading() && r.room->dmRoom(); }, 15000));
        ComposerController &c = *r.composer;
        QSignalSpy errors(&c, &ComposerController::errorRaised);
        int asked = 0;
        bool answer = false;
        QString askedTitle;
        c.setConfirm([&](QString title, QString) -> QCoro::Task<bool> {
            ++asked;
            askedTitle = title;
            co_return answer;
        });
        // "@" opens nothing in a direct chat.
        c.setValue(u"@"_s, 1);
        QVERIFY(!c.mentionOpen());
        c.setValue(QString(), 0);

        const std::optional<Message> anyMessage = r.room->messages()->messages().isEmpty()
            ? std::nullopt : std::optional(r.room->messages()->messages().first());
        if (anyMessage)
            r.room->setReplyTo(*anyMessage);
        c.sendSticker(u"ok"_s);
        const std::optional<Message> sticker = arrived(r, [](const Message &m) { return m.content() == u"✅ OK"_s; });
        QVERIFY(sticker);
        QCOMPARE(sticker->metadataMap(), (QVariantMap{{u"kind"_s, u"sticker"_s}, {u"sticker"_s, u"ok"_s}}));
        QCOMPARE(sticker->replyToText(), anyMessage ? anyMessage->id() : QString());
        QVERIFY(QTest::qWaitFor([&] { return !c.sending() && !r.room->hasReplyTo(); }, 5000));

        if (anyMessage)
            r.room->setReplyTo(*anyMessage);
        FakeClock &fake = m_fake;
        fake.setNow(QDateTime::currentDateTimeUtc());
        setClock(&fake);
        c.sendBuzz(); // cancelled: no cool-down
        QVERIFY(QTest::qWaitFor([&] { return asked == 1; }, 2000));
        QCOMPARE(askedTitle, u"Gửi báo khẩn cấp?"_s);
        answer = true;
        c.sendBuzz();
        QVERIFY(QTest::qWaitFor([&] { return asked == 2; }, 2000));
        const std::optional<Message> buzz = arrived(r, [](const Message &m) { return m.content() == u"🔔 Thông báo khẩn cấp"_s; });
        QVERIFY(buzz);
        QCOMPARE(buzz->metadataMap(), (QVariantMap{{u"kind"_s, u"buzz"_s}}));
        QVERIFY(buzz->replyToText().isEmpty());
        QCOMPARE(r.room->hasReplyTo(), anyMessage.has_value()); // the reply bar stays

        c.sendBuzz();
        QCOMPARE(errors.takeLast().first().toString(), u"Chờ 60s rồi gửi báo khẩn cấp tiếp"_s);
        fake.setNow(fake.now().addMSecs(59'900));
        c.sendBuzz();
        QCOMPARE(errors.takeLast().first().toString(), u"Chờ 1s rồi gửi báo khẩn cấp tiếp"_s);
        fake.setNow(fake.now().addMSecs(100));
        answer = false;
        c.sendBuzz();
        QVERIFY(QTest::qWaitFor([&] { return asked == 3; }, 2000));
        QVERIFY(errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestComposer)
#include "tst_composer.moc"
