#include "router/app_router.h"
#include "services/files/external_launcher.h"
#include "services/files/html_attachment.h"
#include "test_env.h"

#include <QTcpServer>
#include <QTest>

#include "await_task.h"

using namespace kv;

namespace {

// Records what would be opened; fails every start when told to (no opener installed).
class RecordingLauncher final : public ExternalLauncher
{
public:
    QList<QStringList> calls;
    bool fail = false;
    QCoro::Task<Result<void>> run(QString program, QStringList arguments) override
    {
        calls.append(QStringList{program} + arguments);
        if (fail)
            co_return Error::other(QStringLiteral("không mở được"));
        co_return Result<void>{};
    }
};

// A loopback port nobody listens on: fetching from it fails at once, as when offline.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// Recognising HTML attachments and opening them: someone else's page only by its https URL, the
// in-app viewer when the browser cannot take it, nothing at all for a URL that is not https.
class TestHtmlAttachment : public QObject
{
    Q_OBJECT

    RecordingLauncher m_launcher;

    std::optional<HtmlOpenOutcome> open(QObject *context, AppRouter *router, const QString &name, const QString &url,
                                        FileDownloadService::HtmlOrigin origin)
    {
        return test::awaitTask(openHtmlAttachment(context, router, name, url, origin));
    }

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }
    void init()
    {
        m_launcher.calls.clear();
        m_launcher.fail = false;
        setExternalLauncher(&m_launcher);
    }
    void cleanup() { setExternalLauncher(nullptr); }

    void isHtmlAttachment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("html");
        QTest::newRow("Report.HTM") << "Report.HTM" << "" << true;
        QTest::newRow("a.html") << "a.html" << "" << true;
        QTest::newRow("TEXT/HTML mime, any name") << "bao-cao" << "TEXT/HTML" << true;
        QTest::newRow("x.txt") << "x.txt" << "text/plain" << false;
        QTest::newRow("html only inside the name") << "html.pdf" << "" << false;
    }
    void isHtmlAttachment()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(bool, html);
        QCOMPARE(kv::isHtmlAttachment(name, mime), html);
    }

    void othersPageOpensByItsHttpsUrl()
    {
        QObject view;
        AppRouter router(QStringLiteral("/chat"));
        const int pages = router.stack().size();
        const QString url = QStringLiteral("https://files.example.com/chat/g1/report.html?sig=a%2Bb&x=1");
        const auto outcome = open(&view, &router, QStringLiteral("report.html"), url,
                                  FileDownloadService::HtmlOrigin::Other);
        QCOMPARE(outcome, HtmlOpenOutcome::Browser);
        // The https URL itself, never a local copy.
        QCOMPARE(m_launcher.calls.size(), 1);
        QCOMPARE(m_launcher.calls.first().size(), 2);
        QCOMPARE(m_launcher.calls.first().at(1), url);
        QCOMPARE(router.stack().size(), pages);
    }

    void nonHttpsUrlIsRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "http://files.example.com/a.html";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("empty") << "";
    }
    void nonHttpsUrlIsRefused()
    {
        QFETCH(QString, url);
        QObject view;
        AppRouter router(QStringLiteral("/chat"));
        const int pages = router.stack().size();
        const auto outcome = open(&view, &router, QStringLiteral("a.html"), url, FileDownloadService::HtmlOrigin::Own);
        QCOMPARE(outcome, HtmlOpenOutcome::Refused);
        QVERIFY(m_launcher.calls.isEmpty());
        QCOMPARE(router.stack().size(), pages);
    }

    void cannotOpenFallsBackToInAppViewer_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("launcherFails");
        // The user's own page needs a local preview, which cannot be saved offline.
        QTest::newRow("own page, offline") << int(FileDownloadService::HtmlOrigin::Own) << false;
        QTest::newRow("someone else's page, no opener") << int(FileDownloadService::HtmlOrigin::Other) << true;
    }
    void cannotOpenFallsBackToInAppViewer()
    {
        QFETCH(int, origin);
        QFETCH(bool, launcherFails);
        m_launcher.fail = launcherFails;
        QObject view;
        AppRouter router(QStringLiteral("/chat"));
        const QString url = QStringLiteral("https://127.0.0.1:") + QString::number(closedPort())
                            + QStringLiteral("/g/b%C3%A1o%20c%C3%A1o.html?a=1&b=2");
        const QString name = QStringLiteral("Báo cáo #1 & 2.html");

        const auto outcome = open(&view, &router, name, url, FileDownloadService::HtmlOrigin(origin));
        QCOMPARE(outcome, HtmlOpenOutcome::InAppViewer);
        if (!launcherFails)
            QVERIFY(m_launcher.calls.isEmpty()); // no local file was handed to the browser

        const RouteEntry &top = router.stack().last();
        QCOMPARE(top.name, QStringLiteral("TaskHtmlViewerPage"));
        QCOMPARE(top.path, QStringLiteral("/view-html"));
        // Both values arrive whole: their "&", "?", "#" and blanks never change the location's shape.
        QCOMPARE(top.args.value(QStringLiteral("url")).toString(), url);
        QCOMPARE(top.args.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(top.location, htmlViewerLocation(url, name));
    }

    void viewGoneBeforeTheAnswerPushesNothing()
    {
        m_launcher.fail = true;
        AppRouter router(QStringLiteral("/chat"));
        const int pages = router.stack().size();
        auto view = std::make_unique<QObject>();
        QCoro::Task<HtmlOpenOutcome> opening = openHtmlAttachment(
            view.get(), &router, QStringLiteral("a.html"),
            QStringLiteral("https://127.0.0.1:%1/a.html").arg(closedPort()), FileDownloadService::HtmlOrigin::Own);
        view.reset();
        const auto outcome = test::awaitTask(std::move(opening));
        QCOMPARE(outcome, HtmlOpenOutcome::Dropped);
        QCOMPARE(router.stack().size(), pages);
    }
};

QTEST_MAIN(TestHtmlAttachment)
#include "tst_html_attachment.moc"
