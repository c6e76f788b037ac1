/*
 * Drives the desktop update notifier with a fake clock and a fake updater, so no real time passes
 * and nothing is fetched or installed. The notifier tests build a FakeUpdater, pass its service()
 * to a notifier, move the clock to the first check and then end the pending download by hand. The
 * service's callbacks point back into the FakeUpdater, so it is declared before the notifier and
 * outlives it. One clock serves all the tests and keeps its time between them, so delays count
 * from the moment a notifier is built.
 */
#include "features/updates/banner/desktop_update_notifier.h"
#include "test_env.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// The address is the one the manual download test expects to see opened. The code tells releases
// apart: 150 and 160 are two different offers.
AppUpdateInfo release(qint64 code, const QString &name)
{
    AppUpdateInfo e;
    e.versionCode = code;
    e.versionName = name;
    e.url = u"https://updates.example/k.tar.gz"_s;
    e.sha256 = u"ab"_s;
    return e;
}

// The self-updater as the notifier sees it: what the check finds, and a download the test finishes.
struct FakeUpdater
{
    // Read anew at each check, so a test can publish another release between two checks by
    // assigning here.
    std::optional<AppUpdateInfo> latest;
    bool installable = true;
    QString blocker = u"thư mục cài đặt không cho ghi"_s; // why, when not installable
    bool mayOpen = true;
    int checks = 0;
    int downloads = 0;
    int installs = 0;
    int cancels = 0;
    QStringList opened;
    // Empty until the first download starts, and replaced by each later one; a test may call it
    // only after the clock has reached a check that downloads.
    std::function<void(std::optional<double>)> progress;
    std::function<void(QString)> fail;
    PendingResult<bool> pending;
    bool running = false;

    // Ends the running download with this answer.
    void finish(bool ok)
    {
        // Cleared before the answer is set, because the notifier has already moved on when
        // finish() returns. A download started by that resumed code would otherwise have its flag
        // wiped.
        running = false;
        pending.set(ok);
    }

    DesktopUpdateService service()
    {
        DesktopUpdateService s;
        s.check = [this]() -> QCoro::Task<std::optional<AppUpdateInfo>> {
            ++checks;
            co_return latest;
        };
        // An empty text means the release can be installed in place; any other text is the reason
        // shown on the manual card.
        s.whyNotInPlace = [this](const AppUpdateInfo &) { return installable ? QString() : blocker; };
        s.download = [this](AppUpdateInfo, std::function<void(QString)> onError,
                            std::function<void(std::optional<double>)> onProgress) -> QCoro::Task<bool> {
            ++downloads;
            // Both callbacks are kept so that the test can report progress or an error at a moment
            // of its choosing.
            progress = onProgress;
            fail = onError;
            // Each download gets a fresh result. The earlier one already holds an answer, which a
            // retry must not receive.
            pending = PendingResult<bool>();
            running = true;
            // The local copy ties this wait to its own download, since the member is replaced when
            // the next one starts. finish() answers through the member, so the copies have to
            // share one state.
            const PendingResult<bool> waitFor = pending;
            const bool answer = co_await waitFor.wait();
            co_return answer;
        };
        s.install = [this](std::function<void(QString)>) -> QCoro::Task<> {
            // Only counts the call and returns at once; the notifier is expected to stay in
            // Installing afterwards.
            ++installs;
            co_return;
        };
        s.cancel = [this] {
            // A cancelled download answers false just like a failed one, so the notifier has to
            // tell them apart itself: after dismiss() the tests expect Hidden, not Failed.
            ++cancels;
            finish(false);
        };
        s.openUrl = [this](QString url) {
            // Refused addresses are not recorded, so opened lists just those that were really let
            // through.
            if (mayOpen)
                opened << url;
            return mayOpen;
        };
        return s;
    }
};

} // namespace

class TestUpdateBanner : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        // Has to happen before a notifier is built, so that its timers run on the fake clock.
        setClock(&m_clock);
    }
    // The global clock pointer must not outlive m_clock, which dies with this object.
    void cleanupTestCase() { setClock(nullptr); }

    // The first check after 30 s downloads; progress shows; the countdown installs on the tenth tick.
    void downloadsCountsDownAndInstalls()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        bool inCall = false;
        DesktopUpdateNotifier notifier(fake.service(), [&inCall] { return inCall; });
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Hidden);

        // Stops one millisecond short, so that the next advance by 1 pins the exact moment of the
        // first check.
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs - 1);
        QCOMPARE(fake.checks, 0);
        m_clock.advance(1);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Downloading);
        QCOMPARE(notifier.subtitle(), u"Đang tải bản 1.5.0…"_s);
        fake.progress(0.42);
        QCOMPARE(notifier.subtitle(), u"Đang tải bản 1.5.0… 42%"_s);
        fake.finish(true);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Ready);
        QCOMPARE(notifier.title(), u"Đã có phiên bản cập nhật mới"_s);
        QCOMPARE(notifier.subtitle(), u"Phiên bản 1.5.0 đã sẵn sàng — tự cài sau 10 giây."_s);

        // Nine ticks take the count from 10 to 1. The tenth installs, so a count of 0 is not
        // shown.
        m_clock.advance(9000);
        QCOMPARE(notifier.subtitle(), u"Phiên bản 1.5.0 đã sẵn sàng — tự cài sau 1 giây."_s);
        QCOMPARE(fake.installs, 0);
        m_clock.advance(1000);
        QCOMPARE(fake.installs, 1);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Installing);
        QCOMPARE(notifier.subtitle(), u"Đang cài đặt, app sẽ tự mở lại…"_s);
    }

    // A call hides the number and holds the installation; after it the count runs again from 9.
    void aCallHoldsTheCountdown()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        bool inCall = false;
        DesktopUpdateNotifier notifier(fake.service(), [&inCall] { return inCall; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        fake.finish(true);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Ready);

        m_clock.advance(3000);
        inCall = true;
        // The notifier learns of the call by asking the callback, so one tick passes before the
        // text is compared.
        m_clock.advance(1000);
        QCOMPARE(notifier.subtitle(), u"Phiên bản 1.5.0 đã tải xong — sẽ cài sau khi kết thúc cuộc gọi."_s);
        m_clock.advance(60000);
        QCOMPARE(fake.installs, 0);
        inCall = false;
        m_clock.advance(1000);
        // The first tick after the call shows 9: the count began again at 10. Going on from the 7
        // reached before the call would have shown a smaller number.
        QCOMPARE(notifier.subtitle(), u"Phiên bản 1.5.0 đã sẵn sàng — tự cài sau 9 giây."_s);
        m_clock.advance(8000);
        QCOMPARE(fake.installs, 0);
        m_clock.advance(1000);
        QCOMPARE(fake.installs, 1);
    }

    // No check runs during a call; the next tick after it finds the release.
    void noCheckDuringACall()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        bool inCall = true;
        DesktopUpdateNotifier notifier(fake.service(), [&inCall] { return inCall; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        QCOMPARE(fake.checks, 0);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Hidden);
        inCall = false;
        // Checks keep their rhythm from the notifier's start: the second is due at kCheckEveryMs,
        // not that long after the skipped first one.
        m_clock.advance(DesktopUpdateNotifier::kCheckEveryMs - DesktopUpdateNotifier::kFirstCheckMs);
        QCOMPARE(fake.checks, 1);
        fake.finish(true);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Ready);
    }

    // "Để sau" while downloading cancels quietly and dismisses that release only; later progress is
    // ignored; a newer release is offered again.
    void laterDuringTheDownloadDismissesThatReleaseOnly()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        DesktopUpdateNotifier notifier(fake.service(), [] { return false; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        QVERIFY(fake.running);
        // Copied to play a report that arrives after the cancel; it must not bring the banner
        // back.
        const std::function<void(std::optional<double>)> lateProgress = fake.progress;
        notifier.dismiss();
        QVERIFY(!fake.running);
        QCOMPARE(fake.cancels, 1);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Hidden);
        lateProgress(0.9);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Hidden);

        m_clock.advance(DesktopUpdateNotifier::kCheckEveryMs);
        QCOMPARE(fake.checks, 2);
        // The second check did run and found 150 again, but a dismissed release starts no new
        // download.
        QCOMPARE(fake.downloads, 1);

        fake.latest = release(160, u"1.6.0"_s);
        m_clock.advance(DesktopUpdateNotifier::kCheckEveryMs);
        QCOMPARE(fake.downloads, 2);
        fake.finish(true);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Ready);
    }

    // A failure shows the updater's text; "Thử lại" downloads again; "Tải thủ công" opens the address.
    void failureOffersRetryAndManualDownload()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        DesktopUpdateNotifier notifier(fake.service(), [] { return false; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        // The error text comes before the false answer, so it is already known when the notifier
        // turns to Failed.
        fake.fail(u"Bản tải về không khớp mã kiểm tra — thử lại."_s);
        fake.finish(false);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Failed);
        QCOMPARE(notifier.title(), u"Không cập nhật được"_s);
        QCOMPARE(notifier.subtitle(), u"Bản tải về không khớp mã kiểm tra — thử lại."_s);
        notifier.openManualDownload();
        QCOMPARE(fake.opened, QStringList{u"https://updates.example/k.tar.gz"_s});
        // The second download starts at once, without the clock moving to another check.
        notifier.retry();
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Downloading);
        fake.finish(true);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Ready);
        QCOMPARE(fake.downloads, 2);
    }

    // A release that cannot be installed in place is offered for download.
    void notInstallableInPlaceIsManual()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        fake.installable = false;
        DesktopUpdateNotifier notifier(fake.service(), [] { return false; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Manual);
        QCOMPARE(fake.downloads, 0);
        QCOMPARE(notifier.subtitle(),
                 u"Phiên bản 1.5.0 đã có, nhưng thư mục cài đặt không cho ghi — tải về rồi giải nén đè."_s);
        notifier.dismiss();
        // The next check finds the same release, and the dismissal still holds for a manual card.
        m_clock.advance(DesktopUpdateNotifier::kCheckEveryMs);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Hidden);
    }

    // The manual card says why the release cannot be installed in place; an address that may not be
    // opened says so instead of doing nothing.
    void manualCardSaysWhy()
    {
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        fake.installable = false;
        fake.blocker = u"bản phát hành chưa có mã kiểm tra"_s;
        fake.mayOpen = false;
        DesktopUpdateNotifier notifier(fake.service(), [] { return false; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        QCOMPARE(notifier.subtitle(), u"Phiên bản 1.5.0 đã có, nhưng bản phát hành chưa có mã kiểm tra — tải về rồi giải nén đè."_s);
        notifier.openManualDownload();
        // A refused address turns the manual card into a failure card, which gives the user a
        // visible answer.
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Failed);
        QVERIFY(notifier.subtitle().startsWith(u"Không mở được link tải"_s));
    }

    // Nothing is checked while nobody is signed in, and a sign-out stops a download or a countdown: the
    // program never installs and restarts behind the login page.
    void nothingHappensSignedOut_data()
    {
        QTest::addColumn<QString>("signOutWhen");
        QTest::newRow("before the check") << u"check"_s;
        QTest::newRow("while downloading") << u"download"_s;
        QTest::newRow("while counting down") << u"countdown"_s;
    }
    void nothingHappensSignedOut()
    {
        QFETCH(QString, signOutWhen);
        FakeUpdater fake;
        fake.latest = release(150, u"1.5.0"_s);
        bool signedIn = signOutWhen != u"check"_s;
        // The third argument tells whether someone is signed in. The other tests leave it out and
        // still get their checks, so the default counts as signed in.
        DesktopUpdateNotifier notifier(fake.service(), [] { return false; }, [&signedIn] { return signedIn; });
        m_clock.advance(DesktopUpdateNotifier::kFirstCheckMs);
        if (signOutWhen == u"check"_s) {
            QCOMPARE(fake.checks, 0);
        } else if (signOutWhen == u"download"_s) {
            QVERIFY(fake.running);
            signedIn = false;
            // The download succeeds after the sign-out, yet this must not lead to a countdown.
            fake.finish(true);
        } else {
            fake.finish(true);
            QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Ready);
            m_clock.advance(3000);
            signedIn = false;
        }
        // Longer than the whole ten-second countdown, so an installation still pending would show
        // up here.
        m_clock.advance(20000);
        QCOMPARE(fake.installs, 0);
        QCOMPARE(notifier.phase(), DesktopUpdateNotifier::Phase::Hidden);
    }

    // The prefix goes together with the blanks after it; a text without the prefix comes back
    // unchanged.
    void readableTextDropsTheExceptionPrefix()
    {
        QCOMPARE(readableUpdateError(u"Exception:   Hỏng"_s), u"Hỏng"_s);
        QCOMPARE(readableUpdateError(u"Hỏng"_s), u"Hỏng"_s);
    }
};

// Runs the slots without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestUpdateBanner)
#include "tst_update_banner.moc"
