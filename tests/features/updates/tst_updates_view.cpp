// The update card and the what's-new page offscreen in the main window against the local backend,
// whose manifest names the running version: the card's module loads after the first frame and stays
// hidden; "/whats-new" lists the published release as the one in use. The grabs are kept as artefacts.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "features/updates/banner/desktop_update_notifier.h"
#include "features/updates/manifest/update_available.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "warning_log.h"

#include <QQuickItem>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Each test starts its own app into m_app and signs in, while one backend process serves them all.
// The order is fixed: the data is reset in init(), the manifest is changed if the test needs it,
// then the app is made.
class TestUpdatesView : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;
    // Declared after the backend, so that if a test run ends with an app still here, the app is
    // destroyed before the process it talks to.
    std::unique_ptr<MainWindowApp> m_app;

    QQuickItem *find(QQuickItem *in, const QString &name) { return test::findItem(in, name); }
    bool shown(QQuickWindow *w, const QString &name) { return test::isShown(find(w->contentItem(), name)); }
    AppRouter *router() { return m_app->scope().container().read(routerProvider).get(); }
    // Gathers the texts of every matching item under the given one, so comparing with a one-entry
    // list checks the wording and also that there is no second such item.
    QStringList texts(QQuickItem *in, const QString &name)
    {
        QStringList out;
        for (QQuickItem *i : test::shownItems(in, name))
            out << i->property("text").toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init()
    {
        QVERIFY(m_backend.resetData());
        test::failOnQmlFaults();
    }
    void cleanup()
    {
        // A test that stopped before making its app has nothing to sign out of.
        if (!m_app)
            return;
        // signOut() is a coroutine; waitFor() keeps the event loop turning until it has finished.
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        // The login page shows that the window has followed the sign-out. Only then are the
        // secondary windows closed and the app destroyed, in that order.
        QTRY_VERIFY(shown(m_app->window(), u"loginPage"_s));
        shutdownSecondaryWindows();
        m_app.reset();
    }

    void cardLoadsAfterTheFirstFrameAndStaysHidden()
    {
        m_app = std::make_unique<MainWindowApp>();
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        QTRY_VERIFY(find(w->contentItem(), u"desktopUpdateBanner"_s) != nullptr);
        // The loader puts the banner in the window as it begins making it: its card's bindings hold once the
        // loader is ready.
        QQuickItem *loader = find(w->contentItem(), u"updateBannerLoader"_s);
        QVERIFY(loader);
        QTRY_COMPARE(loader->property("status").toInt(), 1); // Loader.Ready
        QQuickItem *card = find(w->contentItem(), u"updateBannerCard"_s);
        QVERIFY(card);
        QVERIFY(!card->isVisible());
        DesktopUpdateNotifier *notifier = m_app->scope().container().read(desktopUpdateProvider).get();
        QVERIFY(notifier);
        QCOMPARE(notifier->phase(), DesktopUpdateNotifier::Phase::Hidden);
        UpdateAvailability *availability = m_app->scope().container().read(updateAvailableProvider).get();
        QVERIFY(availability);
        // That something stays false cannot be polled for, so the test gives a late answer 300 ms
        // to arrive before it looks.
        QTest::qWait(300);
        QVERIFY(!availability->available());
    }

    // A newer release that cannot be verified (no digest) is offered for download, never installed; "Để
    // sau" puts the card away.
    void unverifiableReleaseIsOfferedForDownload()
    {
        const QByteArray manifest = R"({"versionCode":999,"versionName":"9.9.9","url":"https://updates.example/k-9.9.9.tar.gz"})";
        // The upsert header lets the upload replace a manifest already stored under that name. It
        // is sent before the app exists, so whichever check comes first already reads 9.9.9.
        QCOMPARE(m_backend.request("POST", u"/storage/v1/object/autoupdate/linux/latest.json"_s, manifest,
                                   {{"Authorization", "Bearer " + m_backend.serviceRoleToken().toUtf8()}, {"x-upsert", "true"}}),
                 200);
        m_app = std::make_unique<MainWindowApp>();
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        w->resize(1200, 800);
        QTRY_VERIFY(find(w->contentItem(), u"updateBannerCard"_s) != nullptr);
        DesktopUpdateNotifier *notifier = m_app->scope().container().read(desktopUpdateProvider).get();
        QVERIFY(notifier);
        // Asked for directly, so the test does not depend on when the notifier would look by
        // itself.
        notifier->check();
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"updateDownloadButton"_s), 10000);
        QQuickItem *card = find(w->contentItem(), u"updateBannerCard"_s);
        QCOMPARE(texts(card, u"updateTitle"_s), QStringList{u"Đã có phiên bản cập nhật mới"_s});
        QCOMPARE(texts(card, u"updateSubtitle"_s),
                 QStringList{u"Phiên bản 9.9.9 đã có, nhưng bản phát hành chưa có mã kiểm tra — tải về rồi giải nén đè."_s});
        QVERIFY(shown(w, u"updateLaterButton"_s));
        QVERIFY(!shown(w, u"updateInstallButton"_s));
        QTest::qWait(300);
        test::saveArtifact(w->grabWindow(), u"update_card_manual.png"_s);
        QQuickItem *later = find(card, u"updateLaterButton"_s);
        // mouseClick() takes window coordinates, so the button's centre is mapped out of its own:
        // an 80 by 32 button at (500, 700) is pressed at (540, 716).
        const QPointF at = later->mapToScene(QPointF(later->width() / 2, later->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
        // The notifier's phase is awaited first and the card after it, as the item may follow the
        // phase a little later.
        QTRY_COMPARE(notifier->phase(), DesktopUpdateNotifier::Phase::Hidden);
        QTRY_VERIFY(!card->isVisible());
        // The settings hub's dot on "Lịch sử cập nhật" follows the same manifest.
        UpdateAvailability *availability = m_app->scope().container().read(updateAvailableProvider).get();
        QVERIFY(availability);
        // Checked after the card was dismissed: putting it away does not make the release count as
        // seen.
        QTRY_VERIFY(availability->available());
    }

    void whatsNewListsTheReleaseInUse()
    {
        m_app = std::make_unique<MainWindowApp>();
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        w->resize(1200, 800);
        router()->push(u"/whats-new"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"versionCard"_s), 10000);
        // The texts below are looked up inside the page, so a version line elsewhere in the window
        // cannot be counted with them.
        QQuickItem *page = find(w->contentItem(), u"whatsNewPage"_s);
        QVERIFY(page);
        QCOMPARE(texts(page, u"versionName"_s), QStringList{u"Phiên bản 0.1.0"_s});
        QCOMPARE(texts(page, u"versionBadgeText"_s), QStringList{u"Đang dùng"_s});
        QCOMPARE(texts(page, u"versionTitle"_s), QStringList{u"Bản phát hành đầu tiên"_s});
        QCOMPARE(texts(page, u"versionBullet"_s).size(), 2);
        QCOMPARE(texts(page, u"installedVersionLine"_s), QStringList{u"Bạn đang dùng phiên bản 0.1.0"_s});
        QTest::qWait(300);
        test::saveArtifact(w->grabWindow(), u"whats_new_wide.png"_s);
    }
};

QTEST_MAIN(TestUpdatesView)
#include "tst_updates_view.moc"
