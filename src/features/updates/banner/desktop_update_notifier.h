#pragma once

#include "features/updates/manifest/app_update_info.h"
#include "state/provider.h"
#include "utils/clock.h"
#include "utils/result.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

// What the update card shows.
enum class DesktopUpdatePhase { hidden, downloading, ready, installing, manual, failed };

struct DesktopUpdateState
{
    DesktopUpdatePhase phase = DesktopUpdatePhase::hidden;
    std::optional<AppUpdateInfo> info;
    std::optional<double> progress; // none while the size is not known
    std::optional<QString> error;   // failed: what went wrong; manual: why it cannot install in place
    std::optional<int> countdown;   // none while a call holds the installation back
};

// How the notifier reaches the self-updater (tests put fakes in).
struct DesktopUpdateService
{
    std::function<QCoro::Task<std::optional<AppUpdateInfo>>()> check;
    // Why this release cannot be installed in place ("thư mục cài đặt không cho ghi"), or empty when it can.
    std::function<QString(const AppUpdateInfo &)> whyNotInPlace;
    // True once the archive is verified; a cancel answers false and reports nothing.
    std::function<QCoro::Task<bool>(AppUpdateInfo, std::function<void(QString)> onError,
                                    std::function<void(std::optional<double>)> onProgress)>
        download;
    std::function<QCoro::Task<>(std::function<void(QString)> onError)> install;
    std::function<void()> cancel;
    // Opens a download address outside the program; false when it may not be opened.
    std::function<bool(QString url)> openUrl;

    // The service over LinuxUpdater.
    static DesktopUpdateService linux();
};

// The error's text as the card shows it: without a leading "Exception:".
QString readableUpdateError(const QString &text);

// Looks for a newer release 30 s after it is created and every 1800 s, downloads and verifies it, counts
// ten seconds down and installs it (ending the program); never during a call. A release that cannot be
// installed in place is offered for download instead.
class DesktopUpdateNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progressValue NOTIFY changed)

public:
    enum class Phase { Hidden, Downloading, Ready, Installing, Manual, Failed };
    Q_ENUM(Phase)

    // `inCall`: whether a call is active now. `signedIn`: whether someone is signed in (none: always);
    // nothing is checked, downloaded or installed while nobody is, so nothing happens unseen.
    DesktopUpdateNotifier(DesktopUpdateService service, std::function<bool()> inCall,
                          std::function<bool()> signedIn = {}, QObject *parent = nullptr);
    ~DesktopUpdateNotifier() override;

    const DesktopUpdateState &state() const { return m_state; }
    Phase phase() const { return Phase(int(m_state.phase)); }
    QString title() const;
    QString subtitle() const;
    bool hasProgress() const { return m_state.progress.has_value(); }
    double progressValue() const { return m_state.progress.value_or(0.0); }

    Q_INVOKABLE void installNow();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openManualDownload();

    // The check the timers run (tests call it too).
    QCoro::Task<> check();

    static constexpr qint64 kFirstCheckMs = 30000;
    static constexpr qint64 kCheckEveryMs = 1800000;
    static constexpr int kCountdownSeconds = 10;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> download(AppUpdateInfo info);
    void startCountdown(const AppUpdateInfo &info);
    void tick();
    void setState(DesktopUpdateState state);
    bool signedIn() const { return !m_signedIn || m_signedIn(); }
    // Nobody is signed in any more: the download stops and the card goes.
    void stopUnseen();

    DesktopUpdateService m_service;
    std::function<bool()> m_inCall;
    std::function<bool()> m_signedIn;
    DesktopUpdateState m_state;
    Timer m_firstCheck;
    Timer m_periodicCheck;
    Timer m_countdown;
    int m_remaining = 0;
    bool m_downloading = false;
    std::optional<qint64> m_dismissedCode;
};

// The app-wide update state; lives from the banner's first build to the end of its container.
extern const Provider<DesktopUpdateNotifier> desktopUpdateProvider;

} // namespace kv
