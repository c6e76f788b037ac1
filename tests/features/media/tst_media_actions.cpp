// The media window's actions on an item against a loopback server, real files and the real window
// channels: saved names, download, copy, share and forward with every reported text.
#include "features/media/actions/media_actions.h"
#include "features/media/actions/media_fetch.h"
#include "features/media/actions/media_names.h"
#include "config/deployment.h"
#include "test_env.h"
#include "utils/clock.h"

#include "../../core/media/media_test_util.h"
#include "media_http_server.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Uses the name as both the id and the file name. A test that passes just a name and a URL gets a
// JPEG image, and metadata stays empty unless the test sets it afterwards.
MediaWindowItem item(const QString &name, const QString &url, const QString &type = u"image"_s,
                     const QString &mime = u"image/jpeg"_s)
{
    MediaWindowItem i;
    i.id = name;
    i.fileName = name;
    i.url = url;
    i.type = type;
    i.mimeType = mime;
    return i;
}

} // namespace

// Runs each action to its end against m_server and judges it by the `reported` signal, the files
// left in m_dir and what the callbacks from actions() recorded. The save dialog, file manager and
// clipboard are those callbacks, so no desktop is needed. The server is shared by the whole run,
// while the folder and the records are new for each row.
class TestMediaActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        // The test server speaks plain http on loopback, which the fetcher refuses unless this
        // switch is on. Without it the downloads below would end as failed fetches.
        media_fetch::setLoopbackHttpAllowed(true);
        // Paths without a route, such as /gone.png, serve as the downloads that fail.
        m_server.route(u"/clip.mp4"_s, {200, "new video bytes"});
        m_server.route(u"/pic.png"_s, {200, "png bytes"});
    }

    // Runs before each data row, so a row starts with an empty folder and "clip (1).mp4" is the
    // first free name again. m_clipboardTakes and m_shareFails are not touched here: copy() sets
    // its flag per row and the share test puts its own back.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The default choice is what failedDialogNeverReplacesAFile relies on: the download then
        // goes to downloadsDir under a free name.
        m_dialog = SaveChoice{};
        m_dialogCalls = 0;
        m_shown.clear();
        m_copied.clear();
    }

    // The rows pin the order in which an extension is found: a usable one in the name, then the
    // one in the URL, then the MIME type, then a default for the kind of item.
    void outName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("expected");
        // The colon and the slash each become an underscore; spaces and accented letters stay.
        QTest::newRow("reserved signs") << u"Báo cáo: Q1/2024.png"_s << u"https://h/x"_s << u"image"_s << QString()
                                        << u"Báo cáo_ Q1_2024.png"_s;
        QTest::newRow("extension from the URL") << u"scan"_s << u"https://h/p/abc.jpeg"_s << u"image"_s << QString()
                                                << u"scan.jpeg"_s;
        QTest::newRow("extension from the type") << u"scan"_s << u"https://h/p/abc"_s << u"image"_s << u"image/webp"_s
                                                 << u"scan.webp"_s;
        // "backup" is too long to count as an extension, so it is replaced and not kept in front
        // of the new one. A video gets mp4 here even though its MIME type is video/quicktime.
        QTest::newRow("long extension of a video") << u"clip.backup"_s << u"https://h/v"_s << u"video"_s
                                                   << u"video/quicktime"_s << u"clip.mp4"_s;
        QTest::newRow("own case kept") << u"photo.JPG"_s << u"https://h/a.png"_s << u"image"_s << QString()
                                       << u"photo.JPG"_s;
        // With no name left, the result is "media_" plus the time in milliseconds passed to
        // outName; the URL still supplies "png".
        QTest::newRow("empty name") << QString() << u"https://h/x.png"_s << u"image"_s << QString()
                                    << u"media_1741161600000.png"_s;
        // Nothing usable remains of "..", and neither the URL nor the empty MIME type gives an
        // extension, so the image default "jpg" applies.
        QTest::newRow("dot dot") << u".."_s << u"https://h/x"_s << u"image"_s << QString() << u"media_1741161600000.jpg"_s;
        // The leading dot is dropped first, which makes "bashrc" the base name and not an
        // extension; "gif" then comes from the MIME type.
        QTest::newRow("hidden name") << u".bashrc"_s << u"https://h/x"_s << u"image"_s << u"image/gif"_s << u"bashrc.gif"_s;
        QTest::newRow("line feed") << u"a\nb.png"_s << u"https://h/x"_s << u"image"_s << QString() << u"a_b.png"_s;
    }
    void outName()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, type);
        QFETCH(QString, mime);
        QFETCH(QString, expected);
        // The time is a parameter, so the generated names can be compared exactly.
        QCOMPARE(media_names::outName(item(name, url, type, mime), 1741161600000), expected);
    }

    // No report at all means that the dialog is answered before "Đang tải xuống…" is sent. The
    // count of one dialog call shows that the action got that far and did not stop earlier.
    void cancelledDialogSaysNothing()
    {
        m_dialog.outcome = SaveChoice::Outcome::Cancelled;
        auto a = actions();
        QSignalSpy reports(a.get(), &MediaActions::reported);
        test::Running<bool> run(wrap(a->runDownload(item(u"clip.mp4"_s, m_server.url(u"/clip.mp4"_s), u"video"_s))));
        QVERIFY(run.wait(5000));
        QCOMPARE(m_dialogCalls, 1);
        QCOMPARE(reports.size(), 0);
    }

    // The name the item would get is already taken in the downloads folder, and no path was chosen
    // by the user. The download must then pick a free name and leave the old bytes as they were.
    void failedDialogNeverReplacesAFile()
    {
        QFile old(m_dir->filePath(u"clip.mp4"_s));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("user's own");
        old.close();
        auto a = actions();
        QSignalSpy reports(a.get(), &MediaActions::reported);
        test::Running<bool> run(wrap(a->runDownload(item(u"clip.mp4"_s, m_server.url(u"/clip.mp4"_s), u"video"_s))));
        QVERIFY(run.wait(5000));
        // The counter goes before the extension, so the file keeps its type.
        const QString fresh = m_dir->filePath(u"clip (1).mp4"_s);
        QCOMPARE(texts(reports), (QStringList{u"Đang tải xuống…"_s, u"Đã lưu: "_s + fresh}));
        QCOMPARE(contents(old.fileName()), QByteArray("user's own"));
        QCOMPARE(contents(fresh), QByteArray("new video bytes"));
        // A finished download leaves no ".part" file beside the result.
        QVERIFY(!QFile::exists(fresh + u".part"_s));
    }

    // `last` is the start of the final report, because the success text goes on with the full
    // path. A refused scheme and a missing file give the same text.
    void downloadOutcomes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("last");
        QTest::newRow("chosen path") << u"/pic.png"_s << u"Đã lưu: "_s;
        QTest::newRow("not found") << u"/gone.png"_s << u"Không tải được nội dung (kiểm tra kết nối)"_s;
        QTest::newRow("local file") << u"file:///etc/hostname"_s << u"Không tải được nội dung (kiểm tra kết nối)"_s;
    }
    void downloadOutcomes()
    {
        QFETCH(QString, url);
        QFETCH(QString, last);
        const QString target = m_dir->filePath(u"chosen.png"_s);
        m_dialog = SaveChoice{SaveChoice::Outcome::Chosen, target};
        auto a = actions();
        QSignalSpy reports(a.get(), &MediaActions::reported);
        // Paths starting with a slash belong to the test server; the file: URL is passed on
        // unchanged to reach the scheme check.
        const QString full = url.startsWith(u'/') ? m_server.url(url) : url;
        test::Running<bool> run(wrap(a->runDownload(item(u"pic.png"_s, full))));
        QVERIFY(run.wait(5000));
        QVERIFY2(texts(reports).last().startsWith(last), qPrintable(texts(reports).join(u'|')));
        // The chosen file exists exactly when the last report says it was saved, so a failed
        // download must not leave an empty or partial target.
        QCOMPARE(QFile::exists(target), last.startsWith(u"Đã lưu"_s));
        QVERIFY(!QFile::exists(target + u".part"_s));
    }

    // `said` is the full list of reports. It is empty for a video, which is not copied and gives
    // no message either.
    void copy_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("clipboardTakes");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("image") << u"image"_s << u"/pic.png"_s << true << QStringList{u"Đã sao chép ảnh"_s};
        QTest::newRow("clipboard refuses") << u"image"_s << u"/pic.png"_s << false << QStringList{u"Không sao chép được ảnh"_s};
        QTest::newRow("no bytes") << u"image"_s << u"/gone.png"_s << true << QStringList{u"Không tải được ảnh để sao chép"_s};
        QTest::newRow("video") << u"video"_s << u"/clip.mp4"_s << true << QStringList();
    }
    void copy()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(bool, clipboardTakes);
        QFETCH(QStringList, said);
        m_clipboardTakes = clipboardTakes;
        auto a = actions();
        QSignalSpy reports(a.get(), &MediaActions::reported);
        test::Running<bool> run(wrap(a->runCopy(item(u"x"_s, m_server.url(path), type))));
        QVERIFY(run.wait(5000));
        QCOMPARE(texts(reports), said);
        // The clipboard is called once when image bytes arrived, even if it then refuses them.
        // With /gone.png or a video it is not reached, so the count is 0.
        QCOMPARE(m_copied.size(), said == QStringList{u"Đã sao chép ảnh"_s} || !clipboardTakes ? 1 : 0);
    }

    void fetchLimits()
    {
        // The body has 15 bytes and the limit is 5: the fetch fails as a whole and does not return
        // the first 5 bytes.
        const Result<QByteArray> capped = runFetch(m_server.url(u"/clip.mp4"_s), 5);
        QVERIFY(!capped.ok());
        QVERIFY(!runFetch(u"file:///etc/hostname"_s, 0).ok());
        QVERIFY(!runFetch(u"data:text/plain,hello"_s, 0).ok());

        // 30 s without data fails; data in between starts the count again.
        FakeClock clock;
        // Installed before the fetch starts, so that its idle timeout is counted on this clock and
        // not in real time.
        setClock(&clock);
        m_server.route(u"/held"_s, {200, QByteArray(100, 'x'), true, 10});
        test::Running<Result<QByteArray>> held(media_fetch::fetchBytes(QUrl(m_server.url(u"/held"_s)), 0));
        // The socket runs in real time, so the bytes need a moment to arrive before the fake clock
        // moves; otherwise they would be counted at the wrong fake time.
        test::spin(100);
        clock.advance(20000);
        m_server.sendMore(u"/held"_s, 10);
        test::spin(100);
        clock.advance(20000);
        // 40 s have passed in total, but just 20 s since sendMore, so the fetch is still running.
        // The next step makes it 30.001 s without data, which is over the limit.
        QVERIFY(!held.done());
        clock.advance(10001);
        QVERIFY(held.wait(5000));
        setClock(nullptr);
        QCOMPARE(held.value().error().kind, Error::Kind::Timeout);
    }

    void loopbackHttpOnlyForALocalDeployment_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("files");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("local stand-in") << u"http://127.0.0.1:54321"_s << u"http://127.0.0.1:54321/s3/b"_s << true;
        QTest::newRow("hosted") << u"https://x.supabase.co"_s << u"https://cdn.example/b"_s << false;
        QTest::newRow("plain http elsewhere") << u"http://10.0.0.5"_s << u"http://10.0.0.5/b"_s << false;
    }
    void loopbackHttpOnlyForALocalDeployment()
    {
        QFETCH(QString, backend);
        QFETCH(QString, files);
        QFETCH(bool, allowed);
        // The deployment is shared by the process, so the old one is kept and put back at the end.
        const Deployment saved = deployment();
        Deployment d = saved;
        d.backendUrl = backend;
        d.objectStorePublicBaseUrl = files;
        setDeploymentForTesting(d);
        // initTestCase has turned the switch on, so the rows that expect false also show that this
        // call turns it off again.
        media_fetch::allowLoopbackHttpForLocalDeployment();
        QCOMPARE(media_fetch::isAllowed(QUrl(u"http://127.0.0.1:54321/s3/b/x.png"_s)), allowed);
        QVERIFY(!media_fetch::isAllowed(QUrl(u"http://10.0.0.5/b/x.png"_s)));
        QVERIFY(!media_fetch::isAllowed(QUrl(u"file:///tmp/x.png"_s)));
        setDeploymentForTesting(saved);
        media_fetch::setLoopbackHttpAllowed(true); // the other tests fetch from the loopback server
    }

    // A share that works reports nothing, since the opened file manager is the answer. The file
    // keeps its own name and is told apart by its folder.
    void shareGoesThroughAPrivateFolder()
    {
        auto a = actions();
        QSignalSpy reports(a.get(), &MediaActions::reported);
        test::Running<bool> run(wrap(a->runShare(item(u"pic.png"_s, m_server.url(u"/pic.png"_s)))));
        QVERIFY(run.wait(5000));
        QCOMPARE(reports.size(), 0);
        QCOMPARE(m_shown.size(), 1);
        const QFileInfo shared(m_shown.first());
        QCOMPARE(shared.fileName(), u"pic.png"_s);
        QVERIFY(shared.absolutePath().startsWith(m_dir->path() + u"/kestrovane-share-"_s));
        QCOMPARE(contents(shared.filePath()), QByteArray("png bytes"));

        // This share prepares its file and fails in showFile, whose error text is quoted in the
        // report. The next one gets no bytes and fails before showFile, so m_shown ends with two
        // entries.
        m_shareFails = true;
        test::Running<bool> failing(wrap(a->runShare(item(u"pic.png"_s, m_server.url(u"/pic.png"_s)))));
        QVERIFY(failing.wait(5000));
        test::Running<bool> missing(wrap(a->runShare(item(u"pic.png"_s, m_server.url(u"/gone.png"_s)))));
        QVERIFY(missing.wait(5000));
        m_shareFails = false;
        QCOMPARE(texts(reports), (QStringList{u"Không chia sẻ được: no file manager"_s,
                                              u"Không chuẩn bị được tệp để chia sẻ"_s}));
        QVERIFY(m_shown.at(0) != m_shown.at(1)); // a new folder per share
    }

    void forwardReportsTheMainWindowsAnswer_data()
    {
        QTest::addColumn<bool>("mainAccepts");
        QTest::addColumn<QString>("said");
        QTest::newRow("written") << true << u"Đã chuyển tiếp tới Kế toán"_s;
        QTest::newRow("insert failed") << false << u"Chuyển tiếp thất bại"_s;
    }
    void forwardReportsTheMainWindowsAnswer()
    {
        QFETCH(bool, mainAccepts);
        QFETCH(QString, said);
        // The test takes the main window's end of the channel, while a real MediaWindowSession
        // with its own window id is the other end.
        WindowChannel main(WindowRegistry::kMainWindowId, mediaWindowChannelName());
        QString request;
        main.setMethodHandler([&](const WindowCall &call, WindowReply reply) {
            if (call.method == u"forward") {
                // Kept in encoded form, so that the checks at the end decode what really crossed
                // the channel.
                request = call.arguments.toString();
                mainAccepts ? reply.send() : reply.fail(u"insert failed"_s);
                return;
            }
            // Calls other than "forward" are answered with success, so the session is not held up
            // by them.
            reply.send();
        });
        MediaWindowSession session;
        const qint64 id = WindowRegistry::instance().createWindow(mediaWindowArguments());
        session.attach(id, nullptr);
        auto a = actions();
        a->setSession(&session);
        QSignalSpy reports(a.get(), &MediaActions::reported);
        // Before a payload has arrived there are no targets. canForward() does not just return
        // false, it also reports the reason, so the spy is cleared before the real forward.
        QVERIFY(!a->canForward());
        QCOMPARE(texts(reports), QStringList{u"Không có cuộc trò chuyện nào để chuyển tiếp"_s});
        reports.clear();

        MediaWindowPayload p;
        p.items = {item(u"clip.mp4"_s, u"https://h/clip.mp4"_s, u"video"_s)};
        p.items[0].metadata = QJsonObject{{u"url"_s, u"https://h/clip.mp4"_s}};
        p.forwardTargets = {MediaWindowForwardTarget{u"g9"_s, u"Kế toán"_s, std::nullopt}};
        // The payload arrives through "open", as it does in use, and this is what makes
        // canForward() true.
        test::Running<Result<QJsonValue>> open(main.invokeMethod(id, u"open"_s, p.encode()));
        QVERIFY(open.wait(2000));
        QVERIFY(a->canForward());
        test::Running<bool> run(wrap(a->runForward(a->session()->payload()->items.first(), 0)));
        QVERIFY(run.wait(5000));
        QCOMPARE(texts(reports), QStringList{said});
        const std::optional<MediaForwardRequest> sent = MediaForwardRequest::decode(request);
        QVERIFY(sent);
        QCOMPARE(sent->targetGroupId, u"g9"_s);
        // The message content is the file name; the URL travels in the metadata, which is taken
        // over from the item.
        QCOMPARE(sent->content, u"clip.mp4"_s);
        QCOMPARE(sent->contentType, u"video"_s);
        QCOMPARE(sent->metadata.value(u"url"_s).toString(), u"https://h/clip.mp4"_s);
        // The registry is shared by the process, so the next row must not find this window still
        // open.
        WindowRegistry::instance().closeWindow(id);
    }

private:
    // Builds the actions with both folders inside m_dir, so that saved and shared files go away
    // with it. The callbacks capture `this` and read the flags when called, so a test may change
    // m_shareFails after this returns.
    std::unique_ptr<MediaActions> actions()
    {
        MediaActions::Options o;
        o.downloadsDir = m_dir->path();
        o.tempDir = m_dir->path();
        o.saveDialog = [this](QString title, QString name) -> QCoro::Task<SaveChoice> {
            ++m_dialogCalls;
            Q_UNUSED(name);
            Q_UNUSED(title);
            co_return m_dialog;
        };
        o.showFile = [this](QString path) -> QCoro::Task<Result<void>> {
            // Recorded before the failure is decided: the share test compares the paths of a
            // working and a failing share.
            m_shown.append(path);
            if (m_shareFails)
                co_return Error::other(u"no file manager"_s);
            co_return Result<void>{};
        };
        o.copyImage = [this](QByteArray bytes) -> QCoro::Task<bool> {
            m_copied.append(bytes);
            co_return m_clipboardTakes;
        };
        return std::make_unique<MediaActions>(o);
    }

    // Gives a task without a result a value, so that test::Running<bool> can hold it and wait for
    // it.
    static QCoro::Task<bool> wrap(QCoro::Task<> task)
    {
        co_await std::move(task);
        co_return true;
    }

    static Result<QByteArray> runFetch(const QString &url, qint64 max)
    {
        test::Running<Result<QByteArray>> r(media_fetch::fetchBytes(QUrl(url), max));
        r.wait(5000);
        return r.value();
    }

    // Takes the first argument of each emission, in the order sent, so a comparison also catches
    // extra or swapped reports.
    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.first().toString();
        return out;
    }

    // A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves
    // that the file exists.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    MediaHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    SaveChoice m_dialog;
    int m_dialogCalls = 0;
    QStringList m_shown;
    QList<QByteArray> m_copied;
    bool m_clipboardTakes = true;
    bool m_shareFails = false;
};

// A core application is enough here, because the dialog, the clipboard and the file manager are
// callbacks.
QTEST_GUILESS_MAIN(TestMediaActions)
#include "tst_media_actions.moc"
