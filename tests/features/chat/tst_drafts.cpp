// Text drafts kept per user in the preferences (600 ms after the last change), attachment drafts in
// memory, and the chat list's draft line.
#include "features/chat/providers/chat_drafts.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QSettings>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the text draft controller against a real QSettings store with a fake clock. Tests seed or
// read a user's key directly, set drafts, advance the clock past the 600 ms delay and compare the
// stored JSON. Two kinds of time are in play: the delay moves only with the fake clock, while
// loading finishes on the real event loop, so most tests wait for it first. The store is emptied
// before each test, which lets them reuse the same user ids. Attachment drafts have their own
// controller and need neither the clock nor loading.
QString stored(const QString &user)
{
    QSettings prefs;
    prefs.sync();
    return prefs.value(ChatDraftsController::keyFor(user)).toString();
}

// Tells a missing key from an empty value, which stored() cannot, as it returns an empty string
// for both.
bool hasKey(const QString &user)
{
    QSettings prefs;
    prefs.sync();
    return prefs.contains(ChatDraftsController::keyFor(user));
}

// Syncs at once, so a controller built right after this call finds the text in the store.
void store(const QString &user, const QString &json)
{
    QSettings prefs;
    prefs.setValue(ChatDraftsController::keyFor(user), json);
    prefs.sync();
}

// Polls in real time for up to five seconds, running the event loop between looks so that loading
// can proceed. Callers must check the result, since it is false on timeout.
bool waitLoaded(ChatDraftsController &c)
{
    QDeadlineTimer deadline(5000);
    while (!c.isLoaded() && !deadline.hasExpired())
        QTest::qWait(5);
    return c.isLoaded();
}

// Only describes a file; nothing is created on disk.
ChatDraftFile file(const QString &name)
{
    return ChatDraftFile{u"/tmp/"_s + name, name, 10, u"application/pdf"_s};
}

} // namespace

class TestDrafts : public QObject
{
    Q_OBJECT

private:
    // A member, so it outlives the controllers that the tests build as locals.
    FakeClock m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        // A QSettings built without arguments picks its store from the application's names. The
        // name must be set before the first one is built, as init() clears that whole store.
        QCoreApplication::setApplicationName(u"kestrovane-tst-drafts"_s);
        setClock(&m_clock);
    }
    // Takes the global pointer away before m_clock is destroyed.
    void cleanupTestCase() { setClock(nullptr); }
    void init()
    {
        QSettings prefs;
        prefs.clear();
        prefs.sync();
    }

    // Each change restarts the delay. With changes at 0 and 400 ms the write is due at 1000, not
    // 600: at 999 there is still no key, and one more millisecond writes it.
    void writtenSixHundredMillisecondsAfterTheLastChange()
    {
        ChatDraftsController c(u"u1"_s);
        QVERIFY(waitLoaded(c));
        c.setDraft(u"g1"_s, u"xin"_s);
        m_clock.advance(400);
        c.setDraft(u"g1"_s, u"xin chào "_s);
        m_clock.advance(599);
        QVERIFY(!hasKey(u"u1"_s));
        m_clock.advance(1);
        QCOMPARE(stored(u"u1"_s), uR"({"g1":"xin chào "})"_s); // kept as typed
        QCOMPARE(c.draftOf(u"g1"_s), u"xin chào "_s);
    }

    // Blank text for a chat without a draft is no change at all: no signal is sent and no write
    // follows.
    void blankTextStoresNothing()
    {
        ChatDraftsController c(u"u1"_s);
        QVERIFY(waitLoaded(c));
        QSignalSpy changes(&c, &ChatDraftsController::draftsChanged);
        c.setDraft(u"g1"_s, u"   "_s);
        m_clock.advance(1000);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!hasKey(u"u1"_s));
        QCOMPARE(c.draftOf(u"g1"_s), QString());
    }

    // The draft leaves memory at once, but the key goes only after another 600 ms.
    void clearingTheLastDraftRemovesTheKey()
    {
        ChatDraftsController c(u"u1"_s);
        QVERIFY(waitLoaded(c));
        c.setDraft(u"g1"_s, u"a"_s);
        m_clock.advance(600);
        QVERIFY(hasKey(u"u1"_s));
        c.setDraft(u"g1"_s, u" "_s);
        QVERIFY(c.drafts().isEmpty());
        m_clock.advance(600);
        QVERIFY(!hasKey(u"u1"_s)); // not "{}"
    }

    // Loading merges into what is already typed. Of the four stored entries, g1 loses to the typed
    // text, g2 is taken, and g3 (empty) and g4 (a number) are dropped, which leaves two.
    void aDraftTypedBeforeTheRestoreWins()
    {
        store(u"u1"_s, uR"({"g1": "cũ", "g2": "khác", "g3": "", "g4": 5})"_s);
        ChatDraftsController c(u"u1"_s);
        c.setDraft(u"g1"_s, u"mới"_s); // before the stored drafts were read
        QVERIFY(waitLoaded(c));
        QCOMPARE(c.draftOf(u"g1"_s), u"mới"_s);
        QCOMPARE(c.draftOf(u"g2"_s), u"khác"_s);
        QCOMPARE(c.drafts().size(), 2);
    }

    // A write asked for before the stored drafts were read (the window leaving the foreground, or the
    // user changing, right at start-up) keeps them.
    void anEarlyWriteKeepsTheStoredDrafts_data()
    {
        QTest::addColumn<bool>("userChanged");
        QTest::newRow("written at once") << false;
        QTest::newRow("user changed") << true;
    }
    // Writing only what is in memory would lose g1, so an early write has to merge the stored
    // drafts first. g1 comes from the store with its trailing spaces and g2 from the typing.
    void anEarlyWriteKeepsTheStoredDrafts()
    {
        QFETCH(bool, userChanged);
        store(u"u1"_s, uR"({"g1": "cũ  ", "g2": "khác"})"_s);
        ChatDraftsController c(u"u1"_s);
        c.setDraft(u"g2"_s, u"mới"_s); // before the stored drafts were read
        if (userChanged)
            c.dispose();
        else
            c.flushNow();
        // The clock is not advanced, so both calls must write before they return.
        QCOMPARE(stored(u"u1"_s), uR"({"g1":"cũ  ","g2":"mới"})"_s);
        if (!userChanged) {
            QVERIFY(waitLoaded(c));
            QCOMPARE(c.draftOf(u"g1"_s), u"cũ  "_s);
            QCOMPARE(c.draftOf(u"g2"_s), u"mới"_s);
        }
    }

    // Unreadable JSON still ends in the loaded state, just with no drafts.
    void malformedStoreRestoresNothing()
    {
        store(u"u1"_s, u"{not json"_s);
        ChatDraftsController c(u"u1"_s);
        QVERIFY(waitLoaded(c));
        QVERIFY(c.drafts().isEmpty());
    }

    void switchingUsersSavesUnderTheOldKey()
    {
        store(u"u2"_s, uR"({"g9": "của u2"})"_s);
        auto first = std::make_unique<ChatDraftsController>(u"u1"_s);
        QVERIFY(waitLoaded(*first));
        first->setDraft(u"g1"_s, u"của u1"_s);
        // dispose() writes the pending draft under the key of the user the controller was built
        // for.
        first->dispose(); // the user changed before the 600 ms passed
        first.reset();
        QCOMPARE(stored(u"u1"_s), uR"({"g1":"của u1"})"_s);

        ChatDraftsController second(u"u2"_s);
        QVERIFY(waitLoaded(second));
        QCOMPARE(second.drafts().keys(), QStringList{u"g9"_s});
        // The space after the colon is still there, while the controller writes compact JSON, so
        // loading alone did not rewrite the store.
        QCOMPARE(stored(u"u2"_s), uR"({"g9": "của u2"})"_s);
    }

    void previewLabels_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("label");
        QTest::newRow("one image, three files") << 1 << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"📷 Hình ảnh · 📎 3 tệp"_s;
        QTest::newRow("two images, one file") << 2 << QStringList{u"a.pdf"_s} << u"📷 2 hình ảnh · 📎 a.pdf"_s;
        QTest::newRow("nothing") << 0 << QStringList{} << QString();
    }
    // Images come before files, joined by " · ". A single image has no number and a single file
    // shows its name; from two up a count is shown. With nothing attached the label is empty.
    void previewLabels()
    {
        QFETCH(int, images);
        QFETCH(QStringList, files);
        QFETCH(QString, label);
        ChatDraftAttachments a;
        for (int i = 0; i < images; ++i)
            a.images.append(PastedImage{QByteArray("x"), u"png"_s, u"image/png"_s});
        for (const QString &name : files)
            a.files.append(file(name));
        QCOMPARE(a.previewLabel(), label);
    }

    // Each call replaces the chat's whole entry, and two empty lists remove it. Of the three
    // calls, the first changes nothing, so adding and removing make two signals.
    void attachmentsAreReplacedAndRemoved()
    {
        ChatDraftAttachmentsController c;
        QSignalSpy changes(&c, &ChatDraftAttachmentsController::attachmentsChanged);
        c.setAttachments(u"g1"_s, {}, {});
        QCOMPARE(changes.count(), 0); // no entry, nothing to publish
        c.setAttachments(u"g1"_s, {file(u"a.pdf"_s)}, {});
        QCOMPARE(c.of(u"g1"_s).files.size(), 1);
        c.setAttachments(u"g1"_s, {}, {});
        QVERIFY(c.of(u"g1"_s).isEmpty());
        QVERIFY(!c.attachments().contains(u"g1"_s));
        QCOMPARE(changes.count(), 2);
    }
};

// A core application is enough: no window is opened, and it still has the event loop that loading
// needs.
QTEST_GUILESS_MAIN(TestDrafts)
#include "tst_drafts.moc"
