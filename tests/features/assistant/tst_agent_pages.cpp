// What the assistant's two pages decide, against a scripted bridge: the composer's sends (images one
// message each, the text with the first), picked images and their names, the session status line, the
// title and the errors shown once each; the settings page's link parsing, check and save.
#include "await_task.h"
#include "test_env.h"

#include "features/assistant/chat/agent_chat_controller.h"
#include "features/assistant/chat/agent_chat_page.h"
#include "features/assistant/chat/agent_config_controller.h"
#include "features/assistant/chat/agent_settings_page.h"
#include "features/assistant/controller/local_agent_controller.h"
#include "utils/clock.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

namespace {

// Passed to every AgentConfigController that init() builds, so these tests work under a service
// name of their own.
const QString kSecretService = QStringLiteral("kestrovane-test-assistant-pages");

// One call of RecordingChannel::send(). withImage is kept apart from imageName because it records
// whether bytes came along, whatever the name says. The other arguments of the call are not kept.
struct Sent
{
    QString text;
    QString imageName;
    bool withImage = false;
};

// Plays the bridge without any network. It owns neither pointer: both lead to members of the test
// object, so all channels made during a test write into the same list and the same callback slot.
class RecordingChannel final : public AgentChatChannel
{
public:
    RecordingChannel(QList<Sent> *sent, OnEvent *events) : m_sent(sent), m_events(events) {}
    // Only the event callback is kept; the callback for the end of the stream is dropped, so no
    // stream ends by itself here. A later call overwrites the slot, which therefore belongs to the
    // stream opened last. The returned handle is owned by the given parent.
    QObject *openEvents(qint64, OnEvent onEvent, OnEnded, QObject *parent) override
    {
        *m_events = std::move(onEvent);
        return new QObject(parent);
    }
    // There is nothing to wait for inside, so a call is recorded as soon as it is made and always
    // succeeds. The list thus shows the order in which the controller issued its sends.
    QCoro::Task<Result<void>> send(QString text, QString, std::optional<QByteArray> imageBytes, QString imageName,
                                   bool) override
    {
        m_sent->append({text, imageName, imageBytes.has_value()});
        co_return Result<void>();
    }
    // Always fails, which gives eachErrorShownOnce() an error it can raise at will.
    QCoro::Task<Result<void>> respondPermission(QString, bool) override { co_return Error::network(u"down"_qs); }
    QString fileUrl(const QString &id) const override { return u"http://127.0.0.1:5/file?id="_qs + id; }

private:
    QList<Sent> *m_sent;
    OnEvent *m_events;
};

// Encodes a plain red picture in memory. The small default size is enough where only the bytes
// matter; pickedFilesAreScaledAndNamed() asks for a large one to see it reduced.
QByteArray imageBytes(const char *format, QSize size = QSize(4, 3))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// init() and cleanup() surround each test, so the tests share no controllers. Chat tests begin
// with startChat(); tests of the settings page build their own page on the stack and need at most
// m_config.
class TestAgentPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AgentConfigController> m_config;
    std::unique_ptr<AgentChatController> m_chat;
    std::unique_ptr<AgentChatPage> m_page;
    QList<Sent> m_sent;
    // Filled by RecordingChannel::openEvents(). Calling it plays an event coming from the bridge,
    // as contextStatus() does with a reply.
    AgentChatChannel::OnEvent m_onEvent;

    // Brings up the chat in the order its parts depend on each other: a saved address and token,
    // then the controller over the recording channel, then the page attached to both. It returns
    // once the controller says it is connected.
    void startChat()
    {
        // value_or(false) makes a task that gave no value count as a failed save.
        QVERIFY(awaitTask(m_config->save(u"http://127.0.0.1:5"_qs, u"tok"_qs)).value_or(false));
        AgentChatController::Parts parts;
        // The address and token are ignored: whatever was saved, the controller gets a recording
        // channel.
        parts.channels = [this](const QString &, const QString &) { return std::make_shared<RecordingChannel>(&m_sent, &m_onEvent); };
        // Sessions are stored in this test's temporary folder, so none from another test show up
        // in the counts.
        parts.store = AgentSessionStore(m_dir->path());
        m_chat = std::make_unique<AgentChatController>(m_config.get(), std::move(parts));
        m_page = std::make_unique<AgentChatPage>();
        m_page->attachTo(m_config.get(), m_chat.get());
        QTRY_VERIFY(m_chat->state().connected);
    }

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }
    void init()
    {
        // Cleared before m_config is built, so preferences saved by the previous test are gone by
        // then.
        QSettings().clear();
        m_clock = std::make_unique<FakeClock>();
        // The fake clock goes in before the controllers and the page exist, so anything they start
        // on the clock follows m_clock->advance() and not real time.
        setClock(m_clock.get());
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<AgentConfigController>(kSecretService);
        m_sent.clear();
    }
    void cleanup()
    {
        // The order matters: the page was given raw pointers to both controllers, and the chat
        // controller one to m_config, so each user goes before what it uses. Pending session
        // writes are waited for once the chat is gone and while m_dir still exists, since the
        // folder is only replaced by the next init(). The clock is uninstalled before it is freed.
        m_page.reset();
        m_chat.reset();
        AgentSessionStore::waitForWrites();
        m_config.reset();
        setClock(nullptr);
        m_clock.reset();
    }

    // The testers watch both models while messages are added and sessions are created and deleted.
    // A change that is announced wrongly, such as rows inserted without the matching signals,
    // fails the test even if the final counts are right.
    void modelsUnderTester()
    {
        startChat();
        QAbstractItemModelTester sessions(qobject_cast<QAbstractItemModel *>(m_page->sessions()),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester items(qobject_cast<QAbstractItemModel *>(m_page->items()),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(m_page->send(u"một"_qs));
        QTRY_COMPARE(m_sent.size(), 1);
        m_page->newSession();
        QVERIFY(m_page->send(u"hai"_qs));
        QTRY_COMPARE(m_sent.size(), 2);
        auto *model = qobject_cast<QAbstractItemModel *>(m_page->sessions());
        // Two rows: the session that was active after startChat() and the one made by
        // newSession().
        QCOMPARE(model->rowCount(), 2);
        // The newest session comes first, and its preview marks the user's own message with a
        // prefix.
        QCOMPARE(model->index(0, 0).data(AgentSessionsModel::PreviewRole).toString(), u"Bạn: hai"_qs);
        m_page->deleteSession(m_chat->state().sessions.at(0).id);
        QCOMPARE(model->rowCount(), 1);
    }

    // The title is a fixed one until something is sent, then the first line of the first message:
    // "Xin chào\nabc" gives "Xin chào".
    void titleAndWelcome()
    {
        startChat();
        QCOMPARE(m_page->title(), u"Trợ lý AI"_qs);
        QVERIFY(m_page->showWelcome());
        QVERIFY(m_page->send(u"Xin chào\nabc"_qs));
        QCOMPARE(m_page->title(), u"Xin chào"_qs);
        QVERIFY(!m_page->showWelcome());
        // Items: the message and the typing indicator once the send is accepted.
        auto *items = qobject_cast<QAbstractItemModel *>(m_page->items());
        QTRY_COMPARE(items->rowCount(), 2);
        QCOMPARE(items->index(1, 0).data(AgentChatItemsModel::KindRole).toInt(), int(AgentChatItem::Typing));
    }

    // Spaces and line breaks alone count as nothing to send. Both the canSend() state and send()
    // itself must refuse, because send() takes its text as an argument and not from the draft.
    void blanksAreNotSent()
    {
        startChat();
        m_page->setDraft(u"   \n "_qs);
        QVERIFY(!m_page->canSend());
        QVERIFY(!m_page->send(u"   \n "_qs));
        QCOMPARE(m_chat->state().active()->messages.size(), 0);
    }

    void imagesGoOneByOneTextWithTheFirst()
    {
        startChat();
        // The second picture cannot be decoded on purpose. Pasted bytes are passed on as they are,
        // and the name sent along is built from the given extension: "anh_dan." plus "png".
        m_page->addImages({PastedImage{imageBytes("JPEG"), u"jpg"_qs, u"image/jpeg"_qs},
                           PastedImage{QByteArray("unknown bytes"), u"png"_qs, u"image/png"_qs}});
        QCOMPARE(m_page->pendingCount(), 2);
        // No draft has been set, so the pictures alone make the composer ready to send.
        QVERIFY(m_page->canSend());
        QVERIFY(m_page->send(u"abc"_qs));
        // Cleared at once, before the sends finish.
        QCOMPARE(m_page->pendingCount(), 0);
        QTRY_COMPARE(m_sent.size(), 2);
        QCOMPARE(m_sent.at(0).text, u"abc"_qs);
        QCOMPARE(m_sent.at(0).imageName, u"anh_dan.jpg"_qs);
        // The text must not be repeated with the second picture. The bridge gets an empty text,
        // while the transcript checked below shows a placeholder for that message.
        QCOMPARE(m_sent.at(1).text, QString());
        QCOMPARE(m_sent.at(1).imageName, u"anh_dan.png"_qs);
        QStringList texts;
        for (const AgentMessage &m : m_chat->state().active()->messages)
            texts.append(m.text);
        QCOMPARE(texts, QStringList({u"abc"_qs, u"[Đã gửi ảnh]"_qs}));
    }

    // Follows a picked file through its states: being prepared, then pending or failed, then
    // removed or dropped with its session. preparingImages() and pendingCount() count separate
    // stages, so a picture moves from one to the other.
    void pickedFilesAreScaledAndNamed()
    {
        startChat();
        QTemporaryDir files;
        const QString big = files.path() + u"/big.jpg"_qs;
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(imageBytes("JPEG", QSize(3200, 1000)));
        // Closed before it is attached, so the whole picture is on disk when another thread reads
        // it.
        f.close();
        // Prepared off the window's thread: at first only a waiting tile, and nothing is sent meanwhile.
        m_page->attachFile(QUrl::fromLocalFile(big));
        QCOMPARE(m_page->preparingImages(), 1);
        QCOMPARE(m_page->pendingCount(), 0);
        // Refused although there is text: sending now would leave the picture behind.
        QVERIFY(!m_page->send(u"kèm ảnh"_qs));
        QTRY_COMPARE(m_page->pendingCount(), 1);
        QCOMPARE(m_page->preparingImages(), 0);
        const QImage read = QImage::fromData(m_page->pendingList().at(0).bytes);
        // Decoding the pending bytes shows that the data to be sent was itself reduced, not just
        // its preview. The 3200 x 1000 picture is halved to 1600 x 500, keeping its proportions.
        QCOMPARE(read.size(), QSize(1600, 500));
        QCOMPARE(m_page->pendingList().at(0).ext, u"jpg"_qs);
        QSignalSpy snack(m_page.get(), &AgentChatPage::snackRequested);
        m_page->attachFile(QUrl::fromLocalFile(files.path() + u"/missing.png"_qs));
        // A file that cannot be read ends its waiting tile too; otherwise the preparing count
        // would stay at 1 and block every later send.
        QTRY_COMPARE(snack.size(), 1);
        QCOMPARE(m_page->preparingImages(), 0);
        QCOMPARE(snack.at(0).at(0).toString(), AgentChatPage::kPickerError);
        // Index 5 is out of range with one picture pending and must be ignored; index 0 then
        // removes that picture.
        m_page->removeImage(5);
        m_page->removeImage(0);
        QCOMPARE(m_page->pendingCount(), 0);
        // A new session drops a picture still being prepared for the old one.
        m_page->attachFile(QUrl::fromLocalFile(big));
        m_page->newSession();
        QCOMPARE(m_page->preparingImages(), 0);
        QVERIFY(m_page->send(u"mới"_qs));
        QTRY_COMPARE(m_sent.size(), 1);
        QVERIFY(!m_sent.at(0).withImage);
        // Lets the abandoned job finish and its result be delivered before counting. Without this
        // the last check could pass merely because the old picture had not arrived yet.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(m_page->pendingCount(), 0);
    }

    // All rows are measured against the window of 200000 set in contextStatus(): 170000 / 200000 =
    // 85%, 120000 gives 60% and 90000 gives 45%.
    void contextStatus_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("warned");
        QTest::newRow("85%") << qint64(170000) << 85 << int(AgentChatPage::ContextFull) << true;
        // 169200 / 200000 = 84.6% is shown as 85 but stays at the warning level. The level is thus
        // decided on the exact share, not on the rounded number, and must not be derived from
        // contextPercent().
        QTest::newRow("84.6%") << qint64(169200) << 85 << int(AgentChatPage::ContextWarn) << false;
        QTest::newRow("60%") << qint64(120000) << 60 << int(AgentChatPage::ContextWarn) << false;
        QTest::newRow("45%") << qint64(90000) << 45 << int(AgentChatPage::ContextOk) << false;
    }
    void contextStatus()
    {
        QFETCH(qint64, used);
        QFETCH(int, percent);
        QFETCH(int, level);
        QFETCH(bool, warned);
        startChat();
        // Before any reply there are no figures: -1 stands for unknown, which differs from 0%
        // used, and the tooltip is empty.
        QCOMPARE(m_page->contextPercent(), -1);
        QCOMPARE(m_page->contextTooltip(), QString());
        AgentReply reply;
        reply.text = u"x"_qs;
        reply.ctxUsed = used;
        reply.ctxWindow = 200000;
        // The reply reaches the page within this call, so the checks below need no waiting.
        m_onEvent(reply);
        QCOMPARE(m_page->contextPercent(), percent);
        QCOMPARE(int(m_page->contextLevel()), level);
        QCOMPARE(m_page->contextTooltip(), u"Đã dùng "_qs + QString::number(percent) + u"% ngữ cảnh"_qs
                                               + (warned ? u" — sắp hết, nên mở phiên mới"_qs : QString()));
    }

    // Below an hour only minutes are shown; from 60 on, hours with two-digit minutes. 125 = 2 * 60
    // + 5 gives "2h05", and 1590 = 26 * 60 + 30 gives "26h30", as hours do not turn into days.
    void elapsed_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"0m"_qs;
        QTest::newRow("59") << 59 << u"59m"_qs;
        QTest::newRow("60") << 60 << u"1h00"_qs;
        QTest::newRow("125") << 125 << u"2h05"_qs;
        QTest::newRow("1590") << 1590 << u"26h30"_qs;
    }
    void elapsed()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(AgentChatPage::formatElapsed(minutes), text);
    }

    void sessionAgeFollowsTheClock()
    {
        startChat();
        QCOMPARE(m_page->elapsedText(), u"0m"_qs);
        QSignalSpy ticks(m_page.get(), &AgentChatPage::elapsedChanged);
        // 125 minutes are 7,500,000 ms, which at one tick per 30,000 ms makes 250 ticks. The check
        // is a lower bound, so further notifications do no harm.
        m_clock->advance(125 * 60 * 1000);
        QVERIFY(ticks.size() >= 250); // every 30 s
        QCOMPARE(m_page->elapsedText(), u"2h05"_qs);
    }

    void eachErrorShownOnce()
    {
        startChat();
        QSignalSpy errors(m_page.get(), &AgentChatPage::errorRaised);
        // The channel refuses every answer to a permission request, so each respond() sets the
        // same error again.
        m_page->respond(u"r1"_qs, true);
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), AgentChatController::kPermissionError);
        // Set again without a clearing: nothing new.
        m_page->respond(u"r2"_qs, true);
        // That a signal does not come cannot be polled for, so the second failure gets a fixed
        // time to show itself.
        QTest::qWait(50);
        QCOMPARE(errors.size(), 1);
        // A clearing in between (a send clears the error): shown again.
        QVERIFY(m_page->send(u"hi"_qs));
        m_page->respond(u"r3"_qs, true);
        QTRY_COMPARE(errors.size(), 2);
    }

    // The token column is a QVariant to keep two cases apart: an invalid one means the link has no
    // t at all, a valid empty string means t is there without a value.
    void parseLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QVariant>("token");
        // Surrounding spaces are dropped and the base keeps just scheme, host and port; path,
        // other parameters and fragment are lost. The next row shows that the token is decoded:
        // "a%26b" becomes "a&b".
        QTest::newRow("port path query fragment") << u" https://h.example:8443/x?a=1&t=tok#f "_qs << true
                                                  << u"https://h.example:8443"_qs << QVariant(u"tok"_qs);
        QTest::newRow("no port") << u"http://127.0.0.1/?t=a%26b"_qs << true << u"http://127.0.0.1"_qs << QVariant(u"a&b"_qs);
        QTest::newRow("no t") << u"https://h.example/x"_qs << true << u"https://h.example"_qs << QVariant();
        QTest::newRow("empty t") << u"https://h.example/?t="_qs << true << u"https://h.example"_qs << QVariant(QString());
        QTest::newRow("no host") << u"mailto:a@b"_qs << false << QString() << QVariant();
        QTest::newRow("empty") << u"  "_qs << false << QString() << QVariant();
        QTest::newRow("not a URL") << u"xin chào"_qs << false << QString() << QVariant();
    }
    void parseLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(QString, base);
        QFETCH(QVariant, token);
        const auto link = AgentSettingsPage::parseLink(text);
        QCOMPARE(link.has_value(), parses);
        if (!link)
            return;
        QCOMPARE(link->base, base);
        QCOMPARE(link->token.has_value(), token.isValid());
        if (token.isValid())
            QCOMPARE(*link->token, token.toString());
    }

    // The first link does parse, as the "empty t" row of parseLink_data() shows, yet pasting
    // refuses it because its token is empty, and the address already typed stays.
    void pasteLinkFillsOnlyWithAToken()
    {
        AgentSettingsPage page;
        page.attachTo(m_config.get(), nullptr);
        QSignalSpy snack(&page, &AgentSettingsPage::snackRequested);
        QString clipboard = u"https://h.example/?t="_qs;
        // The reader captures the variable by reference, so assigning clipboard changes what the
        // next paste sees, without touching the system clipboard.
        page.setClipboardReader([&] { return clipboard; });
        page.setUrl(u"keep"_qs);
        page.pasteLink();
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), AgentSettingsPage::kBadClipboard);
        QCOMPARE(page.url(), u"keep"_qs);
        clipboard = u"https://h.example:8443/x?a=1&t=tok#f"_qs;
        page.pasteLink();
        QCOMPARE(page.url(), u"https://h.example:8443"_qs);
        QCOMPARE(page.token(), u"tok"_qs);
    }

    void checkNeedsBothFieldsAndSplitsALink()
    {
        AgentSettingsPage page;
        page.attachTo(m_config.get(), nullptr);
        int checks = 0;
        QString checkedUrl;
        // Stands in for the real connection test and records the address it is given, which shows
        // whether the link was split before the check ran.
        page.setChecker([&](QString url, QString) -> QCoro::Task<bool> {
            ++checks;
            checkedUrl = url;
            co_return true;
        });
        QSignalSpy snack(&page, &AgentSettingsPage::snackRequested);
        page.setUrl(u"http://h:1"_qs);
        page.setToken(u"  "_qs);
        // The wrapper returns true on completion, so value_or(false) can tell a finished check
        // from one that never ended. The lambda lives until the whole expression is done, so its
        // captures stay valid while awaitTask() runs.
        QVERIFY(awaitTask([&]() -> QCoro::Task<bool> { co_await page.checkConnection(); co_return true; }()).value_or(false));
        QCOMPARE(checks, 0);
        QCOMPARE(snack.at(0).at(0).toString(), AgentSettingsPage::kFieldsMissing);
        page.setUrl(u"https://h.example:8443/x?t=tok"_qs);
        QVERIFY(awaitTask([&]() -> QCoro::Task<bool> { co_await page.checkConnection(); co_return true; }()).value_or(false));
        QCOMPARE(checks, 1);
        QCOMPARE(checkedUrl, u"https://h.example:8443"_qs);
        // The token in the link replaced the blanks typed before, so this time both fields were
        // filled and the checker ran.
        QCOMPARE(page.token(), u"tok"_qs);
        QCOMPARE(page.checkResult(), AgentSettingsPage::CheckSucceeded);
    }

    // Only the address field is filled. Saving must take the token out of the link and store the
    // two parts separately, not the link as typed.
    void saveSplitsAndReports()
    {
        AgentSettingsPage page;
        page.attachTo(m_config.get(), nullptr);
        QSignalSpy snack(&page, &AgentSettingsPage::snackRequested);
        page.setUrl(u"http://127.0.0.1:7/?t=abc"_qs);
        QVERIFY(awaitTask(page.saveForm()).value_or(false));
        QCOMPARE(m_config->url(), u"http://127.0.0.1:7"_qs);
        QCOMPARE(m_config->token(), u"abc"_qs);
        QVERIFY(page.saved());
        QCOMPARE(snack.last().at(0).toString(), AgentSettingsPage::kSaved);
    }

    void saveFailureIsReported()
    {
        // Preferences that cannot be written: their folder would have to live under a file.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, u"/proc/version/kestrovane"_qs);
        AgentSettingsPage page;
        page.attachTo(m_config.get(), nullptr);
        QSignalSpy snack(&page, &AgentSettingsPage::snackRequested);
        page.setUrl(u"http://127.0.0.1:7"_qs);
        page.setToken(u"abc"_qs);
        // Here the fallback is true: a task that gives no value must not pass for the expected
        // failure.
        const bool ok = awaitTask(page.saveForm()).value_or(true);
        // Restored before the first check, because a failing QVERIFY leaves the function at once
        // and later tests would inherit the unusable path.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QVERIFY(!ok);
        QVERIFY(!page.saved());
        QCOMPARE(snack.last().at(0).toString(), AgentSettingsPage::kSaveFailed);
        // The configuration in memory is the new one all the same.
        QCOMPARE(m_config->url(), u"http://127.0.0.1:7"_qs);
    }

    // An invalid QVariant leaves the field of the state unset. The separator depends on what is
    // there: inside the brackets after an e-mail, but directly after the sentence when the type
    // stands alone.
    void authBanner_data()
    {
        QTest::addColumn<QVariant>("email");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << QVariant(u"a@b.c"_qs) << QVariant(u"max"_qs) << u"Đã đăng nhập Claude (a@b.c · max)"_qs;
        QTest::newRow("type alone") << QVariant() << QVariant(u"max"_qs) << u"Đã đăng nhập Claude · max"_qs;
        QTest::newRow("email alone") << QVariant(u"a@b.c"_qs) << QVariant() << u"Đã đăng nhập Claude (a@b.c)"_qs;
        QTest::newRow("none") << QVariant() << QVariant() << u"Đã đăng nhập Claude"_qs;
    }
    void authBanner()
    {
        QFETCH(QVariant, email);
        QFETCH(QVariant, type);
        QFETCH(QString, text);
        LocalAgentState state;
        state.auth.loggedIn = true;
        if (email.isValid())
            state.auth.email = email.toString();
        if (type.isValid())
            state.auth.subscriptionType = type.toString();
        AgentSettingsPage page;
        page.setStateForTesting(state);
        QCOMPARE(page.authText(), text);
    }

    // One state is changed step by step. The folder stays set when wholeMachine is switched on,
    // which shows that the whole-machine text takes precedence over a chosen folder.
    void workingFolderLine()
    {
        AgentSettingsPage page;
        LocalAgentState state;
        state.initializing = false;
        page.setStateForTesting(state);
        QCOMPARE(page.workingDirText(), u"Chưa chọn — Claude thao tác trong đây"_qs);
        QVERIFY(!page.hasWorkingDir());
        state.workingDir = u"/srv/work"_qs;
        page.setStateForTesting(state);
        QCOMPARE(page.workingDirText(), u"/srv/work"_qs);
        state.wholeMachine = true;
        page.setStateForTesting(state);
        QCOMPARE(page.workingDirText(), u"Đang dùng TOÀN MÁY (bỏ qua chọn thư mục)"_qs);
        // A machine signed in another way than the subscription login needs a login.
        state.auth.loggedIn = true;
        state.auth.authMethod = u"api_key"_qs;
        page.setStateForTesting(state);
        QCOMPARE(page.authView(), AgentSettingsPage::NeedsLogin);
    }
};

QTEST_MAIN(TestAgentPages)
#include "tst_agent_pages.moc"
