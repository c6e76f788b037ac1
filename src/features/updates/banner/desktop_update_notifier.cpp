/*
 * Drives a desktop update from check to installation through one state value, which the card reads
 * as title, subtitle and progress. check() finds a release and either hands it to download() or
 * shows why it must be fetched by hand; a finished download starts the countdown, and tick() calls
 * installNow() at zero. The updater is reached through a struct of functions, which linux() fills.
 * The card can be dismissed and the user can sign out during a wait, so the code after it tests
 * the object, the phase or the sign-in again.
 */
#include "features/updates/banner/desktop_update_notifier.h"

#include "features/calls/providers/call_controller.h"
#include "features/calls/providers/call_providers.h"
#include "features/updates/manifest/build_codes.h"
#include "features/updates/updater/linux_updater.h"
#include "config/deployment.h"
#include "providers/current_user.h"
#include "services/files/external_launcher.h"
#include "utils/log.h"

#include <QPointer>
#include <QUrl>

#include <cmath>

namespace kv {

namespace {

QCoro::Task<bool> downloadWithUpdater(AppUpdateInfo info, std::function<void(QString)> onError,
                                      std::function<void(std::optional<double>)> onProgress)
{
    QCoro::Task<Result<QString>> downloading = LinuxUpdater::download(info, onProgress);
    const Result<QString> archive = co_await downloading;
    if (archive)
        co_return true;
    // A cancelled download ends without a log line or a message; other errors are logged in full
    // and shown in their shortened form.
    if (archive.error().kind == Error::Kind::Cancelled)
        co_return false;
    const QString text = archive.error().toString();
    logLine(u"", QStringLiteral("downloadDesktopUpdate lỗi: ") + text);
    if (onError)
        onError(readableUpdateError(text));
    co_return false;
}

QCoro::Task<> installWithUpdater(std::function<void(QString)> onError)
{
    // The updater itself says which archive is ready, so the download step hands no path over.
    // Without one, only the message goes out.
    const std::optional<QString> archive = LinuxUpdater::readyArchive();
    if (!archive) {
        if (onError)
            onError(QStringLiteral("Chưa tải xong bản cập nhật."));
        co_return;
    }
    QCoro::Task<Result<void>> installing = LinuxUpdater::installAndQuit(*archive);
    const Result<void> installed = co_await installing;
    if (installed)
        co_return;
    const QString text = installed.error().toString();
    logLine(u"", QStringLiteral("installDownloadedDesktopUpdate lỗi: ") + text);
    if (onError)
        onError(readableUpdateError(text));
}

// Only a web address leaves the program: https, or http where the deployment allows release archives
// over it.
bool mayOpenOutside(const QUrl &parsed)
{
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && deployment().updateAllowHttp);
}

QCoro::Task<> openOutside(QUrl parsed)
{
    const QString opener = QStringLiteral("xdg-open");
    // Percent-encoding keeps spaces and non-ASCII letters out of the single argument the opener
    // gets.
    const QStringList arguments{parsed.toString(QUrl::FullyEncoded)};
    QCoro::Task<Result<void>> opening = externalLauncher().run(opener, arguments);
    const Result<void> opened = co_await opening;
    Q_UNUSED(opened);
}

} // namespace

DesktopUpdateService DesktopUpdateService::linux()
{
    DesktopUpdateService s;
    s.check = [] { return LinuxUpdater::checkForUpdate(); };
    s.whyNotInPlace = [](const AppUpdateInfo &info) { return LinuxUpdater::whyNotInPlace(info); };
    s.download = &downloadWithUpdater;
    s.install = &installWithUpdater;
    s.cancel = [] { LinuxUpdater::cancelDownload(); };
    s.openUrl = [](QString url) {
        // Strict parsing makes a malformed address invalid instead of repairing it, so
        // mayOpenOutside() judges the text as it was published.
        const QUrl parsed(url, QUrl::StrictMode);
        if (!mayOpenOutside(parsed))
            return false;
        // The task starts at once and runs on after its Task object is dropped, so true means that
        // the address was accepted, not that a browser has opened.
        openOutside(parsed);
        return true;
    };
    return s;
}

QString readableUpdateError(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception:");
    if (!text.startsWith(prefix))
        return text;
    // Drops the white space after the prefix too: "Exception:  disk full" gives "disk full". Only
    // one leading prefix goes.
    qsizetype i = prefix.size();
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

DesktopUpdateNotifier::DesktopUpdateNotifier(DesktopUpdateService service, std::function<bool()> inCall,
                                             std::function<bool()> signedIn, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_inCall(std::move(inCall)), m_signedIn(std::move(signedIn))
{
    // Both timers run the same check, which returns at once while a download is under way.
    m_firstCheck.start(kFirstCheckMs, [this] { check(); });
    m_periodicCheck.startPeriodic(kCheckEveryMs, [this] { check(); });
}

DesktopUpdateNotifier::~DesktopUpdateNotifier()
{
    m_firstCheck.stop();
    m_periodicCheck.stop();
    m_countdown.stop();
}

QString DesktopUpdateNotifier::title() const
{
    switch (m_state.phase) {
    case DesktopUpdatePhase::failed:
        return QStringLiteral("Không cập nhật được");
    case DesktopUpdatePhase::installing:
        return QStringLiteral("Đang cập nhật");
    default:
        return QStringLiteral("Đã có phiên bản cập nhật mới");
    }
}

QString DesktopUpdateNotifier::subtitle() const
{
    const QString v = m_state.info ? m_state.info->versionName : QString();
    switch (m_state.phase) {
    case DesktopUpdatePhase::hidden:
        return {};
    case DesktopUpdatePhase::downloading:
        // Without a known size there is no share to show, so the text ends after the version.
        if (!m_state.progress)
            return QStringLiteral("Đang tải bản ") + v + QStringLiteral("…");
        // Progress is a share of 1, rounded to the nearest whole percent: 0.426 shows as 43%.
        return QStringLiteral("Đang tải bản ") + v + QStringLiteral("… ")
             + QString::number(qint64(std::llround(*m_state.progress * 100))) + QStringLiteral("%");
    case DesktopUpdatePhase::ready:
        // A ready state without a countdown is the one tick() sets during a call, hence the other
        // text.
        if (m_state.countdown)
            return QStringLiteral("Phiên bản %1 đã sẵn sàng — tự cài sau %2 giây.").arg(v).arg(*m_state.countdown);
        return QStringLiteral("Phiên bản %1 đã tải xong — sẽ cài sau khi kết thúc cuộc gọi.").arg(v);
    case DesktopUpdatePhase::installing:
        return QStringLiteral("Đang cài đặt, app sẽ tự mở lại…");
    case DesktopUpdatePhase::manual:
        return QStringLiteral("Phiên bản %1 đã có, nhưng %2 — tải về rồi giải nén đè.")
            .arg(v, m_state.error.value_or(QStringLiteral("thư mục cài đặt không cho ghi")));
    case DesktopUpdatePhase::failed:
        return m_state.error.value_or(QStringLiteral("Cập nhật thất bại."));
    }
    return {};
}

void DesktopUpdateNotifier::setState(DesktopUpdateState state)
{
    // The state comes by value, so callers can build the new one out of m_state. It is stored
    // before the signal, because the properties read m_state when they are notified.
    m_state = std::move(state);
    Q_EMIT changed();
}

QCoro::Task<> DesktopUpdateNotifier::check()
{
    // A call, a running download or a signed-out user ends the check before the service is asked.
    if (m_downloading || (m_inCall && m_inCall()) || !m_service.check || !signedIn())
        co_return;
    QPointer<DesktopUpdateNotifier> self(this);
    QCoro::Task<std::optional<AppUpdateInfo>> checking = m_service.check();
    const std::optional<AppUpdateInfo> info = co_await checking;
    // The wait may have outlived this object, so self is tested before any member is touched. The
    // download flag and the sign-in may have changed meanwhile as well.
    if (!self || !info || m_downloading || !signedIn())
        co_return;
    // A dismissed release stays away until the check brings one with another code. The code is
    // held in memory only, so a new notifier offers the release again.
    if (m_dismissedCode && *m_dismissedCode == codeOf(*info))
        co_return;
    // A service that cannot answer counts as blocked, which leads to the manual card and not to a
    // download.
    const QString blocker = m_service.whyNotInPlace ? m_service.whyNotInPlace(*info) : QStringLiteral("thư mục cài đặt không cho ghi");
    if (blocker.isEmpty()) {
        QCoro::Task<> downloading = download(*info);
        co_await downloading;
    } else {
        setState({DesktopUpdatePhase::manual, info, std::nullopt, blocker, std::nullopt});
    }
}

QCoro::Task<> DesktopUpdateNotifier::download(AppUpdateInfo info)
{
    QPointer<DesktopUpdateNotifier> self(this);
    // Cleared only after the wait below. A dismissed download whose task has not ended yet
    // therefore still keeps check() and retry() from starting a second one.
    m_downloading = true;
    setState({DesktopUpdatePhase::downloading, info, std::nullopt, std::nullopt, std::nullopt});
    const auto onProgress = [self, info](std::optional<double> p) {
        // Progress that arrives after the card was dismissed or has failed must not bring the
        // downloading card back.
        if (self && self->m_state.phase == DesktopUpdatePhase::downloading)
            self->setState({DesktopUpdatePhase::downloading, info, p, std::nullopt, std::nullopt});
    };
    const auto onError = [self, info](QString text) {
        if (self)
            self->setState({DesktopUpdatePhase::failed, info, std::nullopt, text, std::nullopt});
    };
    QCoro::Task<bool> downloading = m_service.download(info, onError, onProgress);
    const bool ok = co_await downloading;
    if (!self)
        co_return;
    m_downloading = false;
    // A sign-out during the download ends here, before a countdown can start.
    if (!signedIn()) {
        stopUnseen();
        co_return;
    }
    // Success alone is not enough: if the card was dismissed while the download was finishing, the
    // phase is hidden and no countdown follows.
    if (ok && m_state.phase == DesktopUpdatePhase::downloading)
        startCountdown(info);
}

void DesktopUpdateNotifier::startCountdown(const AppUpdateInfo &info)
{
    m_remaining = kCountdownSeconds;
    setState({DesktopUpdatePhase::ready, info, std::nullopt, std::nullopt, m_remaining});
    m_countdown.stop();
    m_countdown.startPeriodic(1000, [this] { tick(); });
}

void DesktopUpdateNotifier::tick()
{
    // The phase can leave ready between two ticks, and the timer then stops itself.
    if (m_state.phase != DesktopUpdatePhase::ready) {
        m_countdown.stop();
        return;
    }
    if (!signedIn()) {
        stopUnseen();
        return;
    }
    if (m_inCall && m_inCall()) {
        // A call puts the count back to the full ten seconds, so the user gets fresh notice
        // afterwards. The state is set only on the first such tick; later ones find no countdown
        // and emit nothing.
        m_remaining = kCountdownSeconds;
        if (m_state.countdown)
            setState({DesktopUpdatePhase::ready, m_state.info, std::nullopt, std::nullopt, std::nullopt});
        return;
    }
    // The card starts at 10, the ticks show 9 down to 1, and the tenth tick installs.
    --m_remaining;
    if (m_remaining <= 0) {
        m_countdown.stop();
        installNow();
        return;
    }
    setState({DesktopUpdatePhase::ready, m_state.info, std::nullopt, std::nullopt, m_remaining});
}

void DesktopUpdateNotifier::installNow()
{
    m_countdown.stop();
    // Copied first, because setState() replaces m_state and the error callback needs the release
    // to show a failed card that retry() can use.
    const std::optional<AppUpdateInfo> info = m_state.info;
    setState({DesktopUpdatePhase::installing, info, std::nullopt, std::nullopt, std::nullopt});
    if (!m_service.install)
        return;
    QPointer<DesktopUpdateNotifier> self(this);
    m_service.install([self, info](QString text) {
        if (self)
            self->setState({DesktopUpdatePhase::failed, info, std::nullopt, text, std::nullopt});
    });
}

void DesktopUpdateNotifier::dismiss()
{
    m_countdown.stop();
    // The phase must be read before the state is reset below, or a running download would never be
    // cancelled.
    if (m_state.phase == DesktopUpdatePhase::downloading && m_service.cancel)
        m_service.cancel();
    if (m_state.info)
        m_dismissedCode = codeOf(*m_state.info);
    setState({});
}

void DesktopUpdateNotifier::stopUnseen()
{
    // Unlike dismiss(), this remembers no code, so a later check can offer the same release once
    // someone is signed in.
    m_countdown.stop();
    if (m_state.phase == DesktopUpdatePhase::downloading && m_service.cancel)
        m_service.cancel();
    setState({});
}

void DesktopUpdateNotifier::retry()
{
    // The release is copied into download()'s parameter before that method replaces m_state. The
    // dismissed code is not consulted here.
    if (m_state.info && !m_downloading)
        download(*m_state.info);
}

void DesktopUpdateNotifier::openManualDownload()
{
    if (!m_state.info || !m_service.openUrl)
        return;
    // A missing address and a refused one end in the same failed card; an accepted one leaves the
    // card as it is.
    if (!m_state.info->url || !m_service.openUrl(*m_state.info->url))
        setState({DesktopUpdatePhase::failed, m_state.info, std::nullopt,
                  QStringLiteral("Không mở được link tải: bản phát hành chưa có link tải hoặc link không an toàn."), std::nullopt});
}

const Provider<DesktopUpdateNotifier> desktopUpdateProvider{
    QStringLiteral("desktopUpdateProvider"),
    [](Ref &ref) {
        // The callbacks keep their own Ref and read the providers at each call, so they answer for
        // the present moment and not for when the notifier was built.
        Ref calls = ref;
        const auto inCall = [calls]() mutable {
            const std::shared_ptr<CallController> controller = calls.read(activeCallProvider);
            return controller && controller->state().has_value();
        };
        Ref users = ref;
        const auto signedIn = [users]() mutable {
            const std::shared_ptr<QString> id = users.read(currentUserIdProvider);
            return id && !id->isEmpty();
        };
        return std::make_shared<DesktopUpdateNotifier>(DesktopUpdateService::linux(), inCall, signedIn);
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
