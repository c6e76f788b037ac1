#pragma once

#include "features/updates/manifest/app_update_info.h"
#include "state/provider.h"

#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

// The release manifest: the latest entry and the history, read with a plain HTTP client of its own
// (no authorisation, not counted), and the what's-new check at start-up.
class UpdateInfoService
{
public:
    UpdateInfoService() = delete;

    static QUrl latestJsonUrl();
    static QUrl historyJsonUrl();

    // None on any failure (logged).
    static QCoro::Task<std::optional<AppUpdateInfo>> fetchLatest();
    // Newest first; the latest entry alone when the history fails or is empty; never fails.
    static QCoro::Task<QList<AppUpdateInfo>> fetchHistory();

    // At start-up: a build higher than the one last seen opens "/whats-new" once; the first start only
    // remembers the build.
    static void checkAndNotify();

    static constexpr int kFetchTimeoutMs = 10000;
    static const QString kLastSeenBuildKey; // "update_last_seen_build"
};

// The what's-new page's picture of the releases: the history and the installed version text. Loads
// when created; retry() loads both again.
class UpdateHistory : public QObject
{
    Q_OBJECT
public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit UpdateHistory(Ref ref, QObject *parent = nullptr);

    Status status() const { return m_status; }
    const QList<AppUpdateInfo> &entries() const { return m_entries; }
    QString installedVersion() const { return m_installed; }
    void retry();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    Ref m_ref;
    Status m_status = Status::Loading;
    QList<AppUpdateInfo> m_entries;
    QString m_installed;
    quint64 m_generation = 0;
};

extern const Provider<UpdateHistory> updateHistoryProvider;

} // namespace kv
