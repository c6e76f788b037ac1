// The composer against the local backend over loopback: a formatted text with a picked mention sent
// as a reply, an edit that keeps the text typed before it and the chat's draft, drafts restored into
// a new composer, and a sticker and buzz in a direct chat with the buzz cool-down on a fake clock.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "test_env.h"

#include "features/chat/composer/composer_controller.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace tst_composer {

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

    QString me() { return *m_container->read(currentUserIdProvider); }

    // The same message under an id the server does not know: one deleted while it was being answered.
    static Message vanished(const Message &m)
    {
        QJsonObject row = m.toJson();
        row.insert(u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
        return *Message::fromJson(row);
    }

    // The user's own membership row of a group as the server has it.
    QJsonObject membership(const QString &groupId)
    {
        QJsonValue answer;
        m_backend.call("GET", u"/rest/v1/group_members?group_id=eq."_s + groupId + u"&user_id=eq."_s + me(),
                       m_backend.serviceRoleToken(), QJsonValue::Undefined, &answer);
        return answer.toArray().first().toObject();
    }

    // The stored drafts of the signed-in user in the preferences, as written there.
    QJsonObject storedDrafts()
    {
        QSettings prefs;
        prefs.sync();
        return QJsonDocument::fromJson(prefs.value(ChatDraftsController::keyFor(me())).toString().toUtf8()).object();
    }

    // A new provider container for the same signed-in user, as after a restart of the window.
    void restartContainer()
    {
        m_keep.clear();
        m_container = std::make_unique<ProviderContainer>();
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        {
            QSettings prefs; // no drafts of an earlier test
            prefs.clear();
            prefs.sync();
        }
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
        m_keep.push_back(m_container->listen(allGroupsProvider, {}));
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

    // A failed send puts the text back only into an empty field and keeps the reply target; a
    // successful one clears the reply target and the new-topic mode, and marks the chat read.
    void sendFailureAndSuccess_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::newRow("field left empty: the text comes back") << QString();
        QTest::newRow("typed meanwhile: kept") << u"khác"_s;
    }
    void sendFailureAndSuccess()
    {
        QFETCH(QString, typedMeanwhile);
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        QSignalSpy errors(&c, &ComposerController::errorRaised);
        const Message target = *r.room->messages()->messageById(kHoaReply);
        r.room->setReplyTo(vanished(target)); // the insert is refused: its reply target is gone
        r.room->setNewTopicOpen(true);
        c.setValue(u"  **Chào** bạn \n"_s, 16);
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(c.text().isEmpty());
        QVERIFY(c.sending());
        if (!typedMeanwhile.isEmpty())
            c.setValue(typedMeanwhile, int(typedMeanwhile.size()));
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().toString(), u"Gửi tin nhắn thất bại"_s);
        const QString expected = typedMeanwhile.isEmpty() ? u"**Chào** bạn"_s : typedMeanwhile; // as typed, trimmed
        QCOMPARE(c.text(), expected);
        QCOMPARE(drafts().draftOf(kProject), expected);
        QVERIFY(!c.sending());
        QVERIFY(r.room->hasReplyTo());
        QVERIFY(r.room->newTopicOpen());

        const QString readBefore = membership(kProject).value(u"last_read_at"_s).toString();
        r.room->setReplyTo(target);
        c.setValue(u"được"_s, 4);
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(QTest::qWaitFor([&] { return !c.sending(); }, 10000));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!r.room->hasReplyTo());
        QVERIFY(!r.room->newTopicOpen());
        QVERIFY(c.text().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return membership(kProject).value(u"last_read_at"_s).toString() != readBefore; }, 10000));
    }

    // A blank field sends nothing and keeps its spaces; Enter during a send keeps the new text.
    void enterThatSendsNothing()
    {
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        c.setValue(u"  \n "_s, 4);
        QVERIFY(!c.sendShown());
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::NoModifier));
        QCOMPARE(c.text(), u"  \n "_s);
        QVERIFY(!c.sending());

        c.setValue(u"một"_s, 3);
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(c.sending());
        c.setValue(u"hai"_s, 3);
        QVERIFY(c.handleKey(Qt::Key_Return, Qt::NoModifier));
        QCOMPARE(c.text(), u"hai"_s);
        QVERIFY(arrived(r, [](const Message &m) { return m.content() == u"một"_s; }));
        QVERIFY(QTest::qWaitFor([&] { return !c.sending(); }, 5000));
        QTest::qWait(200);
        QCOMPARE(c.text(), u"hai"_s);
        for (const Message &m : r.room->messages()->messages())
            QVERIFY(m.content() != u"hai"_s);
    }

    // With suggestions shown the keys pick or close; "@all" is written for everyone.
    void suggestionKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("picked"); // the row inserted, -1: none
        QTest::newRow("tab takes the first row") << QList<int>{Qt::Key_Tab} << 0;
        QTest::newRow("enter takes the first row") << QList<int>{Qt::Key_Return} << 0;
        QTest::newRow("down, then enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1;
        QTest::newRow("escape closes") << QList<int>{Qt::Key_Escape} << -1;
    }
    void suggestionKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, picked);
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        c.setValue(u"hi @ tail"_s, 4);
        QVERIFY(QTest::qWaitFor([&] { return c.candidates().size() > 1; }, 10000));
        const QList<MentionCandidate> rows = c.candidates();
        for (int key : keys)
            QVERIFY(c.handleKey(key, Qt::NoModifier));
        QVERIFY(!c.mentionOpen());
        if (picked < 0) {
            QCOMPARE(c.text(), u"hi @ tail"_s);
            QVERIFY(c.mentionRanges().isEmpty());
            QVERIFY(!c.handleKey(Qt::Key_Escape, Qt::NoModifier)); // closed: Escape goes to the field
            return;
        }
        const QString token = picked == 0 ? u"@all"_s : u'@' + rows.at(picked).displayName;
        QCOMPARE(c.text(), u"hi "_s + token + kZw + u"  tail"_s);
        QCOMPARE(c.cursorPosition(), 3 + int(token.size()) + 2);
        QCOMPARE(c.mentionRanges(), (QList<MentionRange>{{3, 3 + int(token.size())}}));
    }

    // Escape in the field, with no suggestions open and no messages selected: the edit goes first,
    // then the reply; with neither, the key is left to the field.
    void escapeCancelsEditThenReply()
    {
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        c.setValue(u"typed before"_s, 5);
        r.room->setReplyTo(*r.room->messages()->messageById(kHoaReply));
        r.room->setEditing(*r.room->messages()->messageById(kNewest));
        QVERIFY(r.room->hasReplyTo() && r.room->hasEditing());
        QVERIFY(c.handleKey(Qt::Key_Escape, Qt::NoModifier));
        QVERIFY(!r.room->hasEditing());
        QVERIFY(r.room->hasReplyTo());
        QCOMPARE(c.text(), u"typed before"_s);
        QVERIFY(c.handleKey(Qt::Key_Escape, Qt::NoModifier));
        QVERIFY(!r.room->hasReplyTo());
        QVERIFY(!c.handleKey(Qt::Key_Escape, Qt::NoModifier));
        QCOMPARE(c.text(), u"typed before"_s);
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

    // An edit under way before the composer exists (a topic group makes its composer when the edit
    // starts): the new composer shows the message's text, sends only the edited wording, and brings
    // the stored draft back untouched.
    void editStartedBeforeTheComposer_data()
    {
        QTest::addColumn<bool>("roomFirst");
        QTest::newRow("room, then providers (as the view makes it)") << true;
        QTest::newRow("providers, then room") << false;
    }
    void editStartedBeforeTheComposer()
    {
        QFETCH(bool, roomFirst);
        drafts().setDraft(kProject, u"nháp cũ"_s);
        Room r{std::make_unique<ChatRoomController>(), nullptr};
        r.room->setGroupId(kProject);
        r.room->attach(m_container.get());
        QVERIFY(loaded(r));
        const Message own = *r.room->messages()->messageById(kNewest);
        r.room->setEditing(own);

        r.composer = std::make_unique<ComposerController>();
        ComposerController &c = *r.composer;
        QString field; // what the text field took over
        connect(&c, &ComposerController::valueReplaced, this, [&] { field = c.text(); });
        if (roomFirst) {
            c.setRoom(r.room.get());
            c.attach(m_container.get());
        } else {
            c.attach(m_container.get());
            c.setRoom(r.room.get());
        }
        QTest::qWait(50); // the drafts' second look
        QCOMPARE(c.text(), own.content());
        QCOMPARE(field, own.content());
        QCOMPARE(c.editPreview(), own.content());

        const QString edited = own.content() + u" (đã sửa)"_s;
        c.setValue(edited, int(edited.size()));
        QCOMPARE(drafts().draftOf(kProject), u"nháp cũ"_s);
        c.send();
        QVERIFY(!r.room->hasEditing());
        QCOMPARE(c.text(), u"nháp cũ"_s);
        QVERIFY(arrived(r, [&](const Message &m) { return m.id() == kNewest && m.content() == edited; }));
        QCOMPARE(drafts().draftOf(kProject), u"nháp cũ"_s);
    }

    // An edit the server refuses says so and, in an empty field, comes back in edit mode on that
    // message with the wording typed.
    void failedEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing typed before the edit") << QString();
        QTest::newRow("a draft typed before the edit") << u"nháp"_s;
    }
    void failedEdit()
    {
        QFETCH(QString, before);
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        QSignalSpy errors(&c, &ComposerController::errorRaised);
        c.setValue(before, int(before.size()));
        const Message gone = vanished(*r.room->messages()->messageById(kNewest));
        r.room->setEditing(gone);
        c.setValue(u"**sửa** lại"_s, 11);
        c.send();
        QCOMPARE(c.text(), before);
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().toString(), u"Sửa tin nhắn thất bại"_s);
        QCOMPARE(r.room->hasEditing(), before.isEmpty());
        QCOMPARE(c.text(), before.isEmpty() ? u"**sửa** lại"_s : before);
        if (before.isEmpty())
            QCOMPARE(r.room->editingOrEmpty().id(), gone.id());
        QCOMPARE(drafts().draftOf(kProject), before); // the edit's wording is never stored as the draft
    }

    // A text over what one message may hold is refused before anything is cleared or sent: the words
    // stay in the field (and in edit mode), and nothing reaches the chat.
    void aTextOverOneMebibyteIsRefusedAndKept_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("text");
        const QString bold = u"**a**"_s.repeated(150'000); // 750,000 typed, sent as HTML: 1.2 MB
        QTest::newRow("a new message") << false << QString(u"ă"_s.repeated(512 * 1024) + u"a"_s);
        QTest::newRow("formatting that grows past the bound") << false << bold;
        QTest::newRow("an edit") << true << QString(u"ă"_s.repeated(512 * 1024) + u"a"_s);
    }
    void aTextOverOneMebibyteIsRefusedAndKept()
    {
        QFETCH(bool, editing);
        QFETCH(QString, text);
        Room r = open(kProject);
        QVERIFY(loaded(r));
        ComposerController &c = *r.composer;
        QSignalSpy errors(&c, &ComposerController::errorRaised);
        const qsizetype before = r.room->messages()->messages().size();
        if (editing)
            r.room->setEditing(*r.room->messages()->messageById(kNewest));
        c.setValue(text, 3);
        c.send();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), u"Tin nhắn quá dài (tối đa 1 MB), chưa gửi. Hãy chia thành nhiều tin nhắn."_s);
        QCOMPARE(c.text(), text);
        QVERIFY(!c.sending());
        QCOMPARE(r.room->hasEditing(), editing);
        QTest::qWait(200);
        QCOMPARE(r.room->messages()->messages().size(), before);
        if (editing)
            QVERIFY(r.room->messages()->messageById(kNewest)->content() != text);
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

    // A room opened before the stored drafts are read gets its draft once they are, unless the user
    // began typing meanwhile.
    void storedDraftAfterLoading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed: the stored draft, exactly") << QString();
        QTest::newRow("typing meanwhile wins") << u"mới"_s;
    }
    void storedDraftAfterLoading()
    {
        QFETCH(QString, typed);
        const QString stored = u"xin chào @Bình"_s + kZw + u"  "_s;
        restartContainer(); // the drafts of the old one are written as it ends
        {
            QSettings prefs;
            prefs.setValue(ChatDraftsController::keyFor(me()),
                           QString::fromUtf8(QJsonDocument(QJsonObject{{kProject, stored}}).toJson(QJsonDocument::Compact)));
            prefs.sync();
        }
        Room r = open(kProject);
        QVERIFY(!drafts().isLoaded());
        QVERIFY(r.composer->text().isEmpty());
        // The text field, which takes the text whenever the composer replaces it.
        QString field;
        connect(r.composer.get(), &ComposerController::valueReplaced, this, [&] { field = r.composer->text(); });
        if (!typed.isEmpty())
            r.composer->setValue(typed, int(typed.size()));
        QVERIFY(QTest::qWaitFor([&] { return drafts().isLoaded(); }, 5000));
        QTest::qWait(50);
        const QString expected = typed.isEmpty() ? stored : typed;
        QCOMPARE(r.composer->text(), expected);
        if (typed.isEmpty())
            QCOMPARE(field, stored);
        QCOMPARE(r.composer->cursorPosition(), int(expected.size()));
        QVERIFY(!r.composer->focused());
        QVERIFY(r.composer->mentionRanges().isEmpty()); // a restored draft has no ranges
        QCOMPARE(drafts().draftOf(kProject), expected);
        QSettings().remove(ChatDraftsController::keyFor(me()));
    }

    // Typing is written to the preferences when the window leaves the foreground, not 600 ms later.
    void leavingTheForegroundWritesTheDraft()
    {
        AppVisibilitySource visibility;
        setAppVisibilitySource(&visibility);
        setClock(&m_fake); // the 600 ms write waits for a clock that does not move
        visibility.reportLifecycleState(AppLifecycleState::resumed);
        {
            Room r = open(kProject);
            r.composer->setValue(u"   "_s, 3);
            r.composer->setValue(u"đang gõ "_s, 8);
            QCOMPARE(drafts().draftOf(kProject), u"đang gõ "_s);
            QVERIFY(!storedDrafts().contains(kProject));
            visibility.reportLifecycleState(AppLifecycleState::inactive);
            QTRY_COMPARE(storedDrafts().value(kProject).toString(), u"đang gõ "_s);
            r.composer->setValue(u"  "_s, 2); // spaces only: no draft
            QVERIFY(!drafts().drafts().contains(kProject));
            visibility.reportLifecycleState(AppLifecycleState::hidden);
            QTRY_VERIFY(!storedDrafts().contains(kProject));
        }
        setAppVisibilitySource(nullptr);
    }

    // Pending images and files left in a chat come back in their order when it is opened again.
    void pendingAttachmentsComeBack()
    {
        m_keep.push_back(m_container->listen(chatDraftAttachmentsProvider, {}));
        const QList<PastedImage> images{PastedImage{QByteArray("first"), u"png"_s, u"image/png"_s},
                                        PastedImage{QByteArray("second"), u"jpg"_s, u"image/jpeg"_s}};
        const QList<ChatDraftFile> files{ChatDraftFile{u"/tmp/kế hoạch.pdf"_s, u"kế hoạch.pdf"_s, 10, u"application/pdf"_s}};
        m_container->read(chatDraftAttachmentsProvider)->setAttachments(kProject, files, images);
        Room r = open(kProject);
        QCOMPARE(r.composer->pendingImages().size(), 2);
        QCOMPARE(r.composer->pendingImages().at(0).bytes, QByteArray("first"));
        QCOMPARE(r.composer->pendingImages().at(1).bytes, QByteArray("second"));
        QCOMPARE(r.composer->pendingFiles().size(), 1);
        QCOMPARE(r.composer->pendingFiles().at(0).name, u"kế hoạch.pdf"_s);
        QVERIFY(r.composer->sendShown());
        Room other = open(kDm);
        QCOMPARE(other.composer->pendingAttachments(), 0);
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

} // namespace tst_composer

QTEST_GUILESS_MAIN(tst_composer::TestComposer)
#include "tst_composer.moc"
