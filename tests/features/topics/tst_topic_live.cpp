// A thread page's state against the local backend: the seeded thread, sends with real uploads, edits,
// a jump's highlight and a comment of another member arriving live.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "local_deployment.h"
#include "memory_session_store.h"
#include "test_env.h"

#include "config/deployment.h"
#include "features/topics/page/topic_thread_state.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace tst_topic_live {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {
// Both ids have to exist in the data that resetData() puts back, because open() waits for this
// post's stored content and its comments.
const QString kGroup = u"b2600000-0000-4000-8000-000000000001"_s;
const QString kPost = u"c2600000-0000-4000-8000-000000000001"_s;
// Pads n with zeros to twelve decimal digits, so comment(2) ends in 000000000002. comment(1)
// equals kPost; the seeded comments of the thread run from 2 to 7.
QString comment(int n) { return u"c2600000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')); }
} // namespace

// The backend starts once for the whole run, while the data, the client, the sign-in and the
// provider container are made anew for each test and each data row. A test may therefore write to
// the backend without changing what the next one finds.
class TestTopicLive : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // The client is given a pointer to this store, so the store is declared before it and
    // destroyed after it.
    kv::test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_keep;

    // Returns a loaded thread, or null when loading takes longer than 15 seconds, so callers check
    // the result first. The thread is attached to the container by raw pointer; as a local of the
    // test it is destroyed before cleanup() frees the container.
    std::unique_ptr<TopicThreadState> open()
    {
        auto s = std::make_unique<TopicThreadState>();
        s->setGroupId(kGroup);
        s->attach(m_container.get());
        // The stub's text differs from the stored post's, which lets the wait below tell the
        // caller's copy from the loaded one.
        QJsonObject stub{{u"id"_s, kPost}, {u"group_id"_s, kGroup}, {u"sender_id"_s, u"a0000000-0000-4000-8000-000000000002"_s},
                         {u"content"_s, u"bản của người gọi"_s}};
        s->setPost(*Message::fromJson(stub));
        // Six comments are numbers 2 to 7. The second condition is needed as well, since the root
        // could still be the stub when the comments are there.
        if (!QTest::qWaitFor([&] { return s->commentCount() >= 6 && s->root().message.content() != u"bản của người gọi"_s; }, 15000))
            return nullptr;
        return s;
    }

    // The comments stored since `before` ids, oldest first.
    static QList<Message> arrivals(const TopicThreadState &s, const QSet<QString> &before, int n)
    {
        QList<Message> found;
        // The result of the wait is dropped on purpose: after a timeout the caller gets what was
        // found, and its size check reports the real count.
        [[maybe_unused]] const bool enough = QTest::qWaitFor([&] {
            // The condition runs many times; without clearing, each round would add the same
            // comments again.
            found.clear();
            for (const Message &m : s.threadComments()) {
                if (!m.isPending() && !before.contains(m.id()))
                    found.append(m);
            }
            return found.size() >= n;
        }, 20000);
        return found;
    }

    static QSet<QString> ids(const TopicThreadState &s)
    {
        QSet<QString> out;
        for (const Message &m : s.threadComments())
            out.insert(m.id());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        // Only the four addresses change, each to the port this backend run got, so start() has to
        // come first. Uploads then go to the local backend like the other calls.
        Deployment d = builtInDeployment();
        d.backendUrl = test::withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = test::withPort(d.apiBaseUrl, m_backend.port());
        d.objectStoreEndpoint = test::withPort(d.objectStoreEndpoint, m_backend.port());
        d.objectStorePublicBaseUrl = test::withPort(d.objectStorePublicBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
    }

    void init()
    {
        // Sends and edits write to the backend, and seededThread() relies on comment(7) being the
        // last one.
        QVERIFY(m_backend.resetData());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        // An await that ends without a result is turned into an error here, so the check fails
        // instead of reading an empty value.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        // This account may edit comment(3) but not comment(2), which the rows of edits() depend
        // on.
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        // Sign-in finishing does not mean the provider has its value yet, so the test waits until
        // the user id is filled.
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
    }

    void cleanup()
    {
        // The order matters: subscriptions go before their container, and the global client
        // pointer is cleared before the client it points to is freed.
        m_keep.clear();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        m_store.kept.clear();
    }

    void seededThread()
    {
        auto s = open();
        QVERIFY(s);
        QCOMPARE(s->title(), u"Chủ đề"_s);
        const QList<Message> &c = s->threadComments();
        QCOMPARE(c.first().id(), comment(2));
        QCOMPARE(c.last().id(), comment(7));
        // The other post's comment is not part of this thread.
        QVERIFY(!ids(*s).contains(comment(11)));
        QCOMPARE(s->root().reactions.size(), 2);
    }

    void sendsWithUploadsAnswerTheComment()
    {
        auto s = open();
        QVERIFY(s);
        // Taken before the send, so that arrivals() can tell new comments from the seeded ones.
        const QSet<QString> before = ids(*s);
        s->startReply(comment(2));
        QVERIFY(s->replying());
        s->addPastedImages({QVariant::fromValue(PastedImage{QByteArray::fromBase64(
                                "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="),
                                u"png"_s, u"image/png"_s})});
        s->addPending({{topics::nextAttachmentId(), "%PDF-1.4 nhỏ", u"bien-ban.pdf"_s, u"application/pdf"_s, std::nullopt}});
        s->setValue(u"xem giúp"_s, 8);
        // One send becomes three messages in a fixed order: text, image, file. Only the first
        // carries the answer to comment(2), but all three reply to the post.
        s->send();
        const QList<Message> got = arrivals(*s, before, 3);
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].contentType(), u"text"_s);
        QCOMPARE(got[0].content(), u"xem giúp"_s);
        QCOMPARE(got[0].topicReplyToText(), comment(2));
        QCOMPARE(got[1].contentType(), u"image"_s);
        QVERIFY(!got[1].topicReplyTo());
        QCOMPARE(got[2].contentType(), u"file"_s);
        QVERIFY(!got[2].topicReplyTo());
        QVERIFY(got[2].metadata().value(u"url"_s).toString().startsWith(u"http"_s));
        for (const Message &m : got)
            QCOMPARE(m.replyToText(), kPost);
        // The rows can be stored before the thread has finished sending, so the draft is checked
        // only after that.
        QVERIFY(QTest::qWaitFor([&] { return !s->sending(); }, 5000));
        QVERIFY(s->pendingList().isEmpty());
        QVERIFY(s->text().isEmpty());
        QVERIFY(!s->replying());
    }

    void edits_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");    // stored after; "" when nothing is written
        QTest::addColumn<bool>("stillEditing");
        QTest::addColumn<QString>("toast");
        // Three spaces count as blank: edit mode ends, the stored content stays and no toast
        // appears.
        QTest::newRow("blank leaves edit mode without a write") << comment(3) << u"   "_s << QString() << false << QString();
        QTest::newRow("markdown becomes html") << comment(3) << u"**mới**"_s << u"html"_s << false << QString();
        QTest::newRow("someone else's comment is refused")
            << comment(2) << u"sửa bậy"_s << QString() << true << u"Sửa bình luận thất bại"_s;
    }
    void edits()
    {
        QFETCH(QString, target);
        QFETCH(QString, typed);
        QFETCH(QString, type);
        auto s = open();
        QVERIFY(s);
        QStringList toasts;
        connect(s.get(), &TopicThreadState::toastRequested, s.get(), [&](const QString &t, bool) { toasts << t; });
        const QString before = s->messages()->messageById(target)->content();
        s->startEdit(target);
        QVERIFY(s->editing());
        s->setValue(typed, int(typed.size()));
        QVERIFY(s->handleKey(Qt::Key_Return, 0, false)); // Enter saves in edit mode
        QVERIFY(QTest::qWaitFor([&] { return !s->sending(); }, 10000));
        // The wait above returns at once if nothing is being sent. The extra 200 ms let a late
        // toast or change show up before the checks.
        QTest::qWait(200);
        QTEST(s->editing(), "stillEditing");
        // value(0) gives an empty string when no toast came, which matches the rows that expect
        // none.
        QTEST(toasts.value(0), "toast");
        const Message after = *s->messages()->messageById(target);
        if (type.isEmpty()) {
            QCOMPARE(after.content(), before);
        } else {
            QCOMPARE(after.contentType(), type);
            QVERIFY(after.content().contains(u"<b>mới</b>"_s) || after.content().contains(u"<strong>mới</strong>"_s));
        }
    }

    void eachJumpHighlightsForItsFullTime()
    {
        auto s = open();
        QVERIFY(s);
        QSignalSpy scrolled(s.get(), &TopicThreadState::scrollToCommentRequested);
        s->jumpTo(comment(2));
        QTest::qWait(1000);
        QElapsedTimer sinceSecond;
        // Started just before the second jump, so the measured time can't come out shorter than
        // the highlight itself.
        sinceSecond.start();
        s->jumpTo(comment(4));
        QCOMPARE(scrolled.size(), 2);
        QCOMPARE(s->highlightId(), comment(4));
        // The second highlight lasts its full time (1.6 s) from its own jump; the first jump's time would
        // end 0.6 s after it. A slow machine only makes the wait longer.
        QVERIFY(QTest::qWaitFor([&] { return s->highlightId().isEmpty(); }, 5000));
        // The limit lies between the two outcomes: about 600 ms if the first jump's timer ended
        // the highlight, about 1600 ms if the second has its own.
        QVERIFY2(sinceSecond.elapsed() >= 1200, qPrintable(QString::number(sinceSecond.elapsed())));
        // Nothing to jump to outside the thread.
        s->jumpTo(comment(11));
        QVERIFY(s->highlightId().isEmpty());
    }

    void anotherMembersCommentAppearsLive()
    {
        auto s = open();
        QVERIFY(s);
        const int before = s->commentCount();
        // The second member signs in through the backend helper and not through m_client, so the
        // open thread keeps its own user.
        const QString token = m_backend.signIn(u"binh.tran@kestrovane.local"_s, u"kestrovane-demo"_s);
        QVERIFY(!token.isEmpty());
        const QJsonObject row{{u"group_id"_s, kGroup}, {u"sender_id"_s, u"a0000000-0000-4000-8000-000000000002"_s},
                              {u"content"_s, u"Bình luận từ Bình"_s}, {u"reply_to"_s, kPost}};
        QVERIFY(m_backend.call("POST", u"/rest/v1/messages"_s, token, row) < 300);
        // Nothing here asks the thread to reload. The count must rise by exactly one, so a comment
        // added twice would fail too.
        QVERIFY(QTest::qWaitFor([&] { return s->commentCount() == before + 1; }, 15000));
        QCOMPARE(s->threadComments().last().content(), u"Bình luận từ Bình"_s);
    }
};

} // namespace tst_topic_live

QTEST_MAIN(tst_topic_live::TestTopicLive)
#include "tst_topic_live.moc"
