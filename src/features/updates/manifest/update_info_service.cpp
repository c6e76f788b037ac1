/*
 * Fetches the release manifest and turns it into update entries, and decides at start-up whether
 * to open the what's-new page. Both fetches go through fetchJson, which reports transport, status
 * and parse failures as one Result; the callers log the error and fall back to less data.
 * UpdateHistory wraps the history fetch for a page: it starts loading in its constructor, and
 * after each wait checks that it still exists and that no newer load has begun before it
 * publishes.
 */
#include "features/updates/manifest/update_info_service.h"

#include "config/deployment.h"
#include "features/updates/manifest/build_codes.h"
#include "services/push/push_service.h"
#include "utils/application_owned.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace kv {

const QString UpdateInfoService::kLastSeenBuildKey = QStringLiteral("update_last_seen_build");

namespace {

// One client, created at first use and shared by the manifest requests. The redirect policy
// follows http to https but refuses https to http.
QNetworkAccessManager &manifestClient()
{
    static QNetworkAccessManager *client = [] {
        auto *c = ownedByApplication(new QNetworkAccessManager);
        c->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return c;
    }();
    return *client;
}

// The document at `url` as JSON, asked with `t` (now in ms) so that no cache answers.
QCoro::Task<Result<QJsonDocument>> fetchJson(QUrl url)
{
    if (!url.isValid() || url.isEmpty())
        co_return Error::other(QStringLiteral("chưa cấu hình địa chỉ"));
    QUrlQuery query(url);
    // An existing "t" is dropped first so that exactly one remains: "?t=5&a=1" becomes
    // "?a=1&t=<now>".
    query.removeAllQueryItems(QStringLiteral("t"));
    query.addQueryItem(QStringLiteral("t"), QString::number(clock().nowMs()));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(UpdateInfoService::kFetchTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The deleter runs on each co_return below. It defers the deletion because the coroutine may
    // be resumed from the reply's own finished signal, where deleting the sender directly would
    // break the delivery.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(manifestClient().get(request),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer arrived. A 404 also sets an error on the reply, but it
    // has a status, so it passes here and is reported below as "HTTP 404".
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        // The error's name, not its text: the text repeats the address with its query.
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        co_return Error::network(name ? QString::fromLatin1(name) : QStringLiteral("lỗi mạng"));
    }
    if (status < 200 || status > 299)
        co_return Error::other(QStringLiteral("HTTP %1").arg(status));
    QJsonParseError parseError{};
    const QJsonDocument doc = readManifestJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        co_return Error::other(parseError.errorString());
    co_return doc;
}

// The list parser takes a value, so the top level may be an object or an array; a document that is
// neither becomes a null value.
QJsonValue documentValue(const QJsonDocument &doc)
{
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue();
}

void logService(const char *what, const QString &error)
{
    logLine(u"", QStringLiteral("UpdateInfoService.") + QString::fromLatin1(what) + QStringLiteral(" lỗi: ") + error);
}

} // namespace

QUrl UpdateInfoService::latestJsonUrl()
{
    return QUrl(deployment().updateLatestUrl);
}

QUrl UpdateInfoService::historyJsonUrl()
{
    return QUrl(deployment().updateHistoryUrl);
}

QCoro::Task<std::optional<AppUpdateInfo>> UpdateInfoService::fetchLatest()
{
    const QUrl url = latestJsonUrl();
    QCoro::Task<Result<QJsonDocument>> fetching = fetchJson(url);
    const Result<QJsonDocument> doc = co_await fetching;
    if (!doc) {
        logService("fetchLatest", doc.error().toString());
        co_return std::nullopt;
    }
    if (!doc.value().isObject())
        co_return std::nullopt;
    const Result<std::optional<AppUpdateInfo>> entry = AppUpdateInfo::fromJson(doc.value().object());
    if (!entry) {
        logService("fetchLatest", entry.error().toString());
        co_return std::nullopt;
    }
    co_return entry.value();
}

QCoro::Task<QList<AppUpdateInfo>> UpdateInfoService::fetchHistory()
{
    const QUrl url = historyJsonUrl();
    QCoro::Task<Result<QJsonDocument>> fetching = fetchJson(url);
    const Result<QJsonDocument> doc = co_await fetching;
    if (doc) {
        const Result<QList<AppUpdateInfo>> list = AppUpdateInfo::listFromJson(documentValue(doc.value()));
        // An empty but well-formed list is no error: it falls through to the latest entry without
        // a log line.
        if (list && !list.value().isEmpty())
            co_return list.value();
        if (!list)
            logService("fetchHistory", list.error().toString());
    } else {
        logService("fetchHistory", doc.error().toString());
    }
    QCoro::Task<std::optional<AppUpdateInfo>> fetchingLatest = fetchLatest();
    const std::optional<AppUpdateInfo> latest = co_await fetchingLatest;
    co_return latest ? QList<AppUpdateInfo>{*latest} : QList<AppUpdateInfo>{};
}

// With 41 stored and build 42 running, 42 is stored and the page opens; the next start finds 42
// and does nothing. After a downgrade to 40 the stored 42 stays, so going back up to 42 opens
// nothing.
void UpdateInfoService::checkAndNotify()
{
    QSettings settings;
    const qint64 current = installedBuild();
    const QVariant stored = settings.value(kLastSeenBuildKey);
    // No stored value means a first start: there is no earlier build to have news against.
    if (!stored.isValid()) {
        settings.setValue(kLastSeenBuildKey, current);
        return;
    }
    bool ok = false;
    const qint64 lastSeen = stored.toLongLong(&ok);
    if (!ok) {
        logService("checkAndNotify", QStringLiteral("giá trị \"%1\" không đọc được").arg(kLastSeenBuildKey));
        // An unreadable value is replaced by the current build; left in place, it would be logged
        // again at each start and the page would never open.
        settings.setValue(kLastSeenBuildKey, current);
        return;
    }
    if (lastSeen < current) {
        // Stored before the page is opened, so that the same build does not ask for it a second
        // time.
        settings.setValue(kLastSeenBuildKey, current);
        PushService::openWhatsNew();
    }
}

UpdateHistory::UpdateHistory(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref))
{
    load();
}

void UpdateHistory::retry()
{
    // A load is already under way and will emit changed() itself.
    if (m_status == Status::Loading)
        return;
    m_status = Status::Loading;
    Q_EMIT changed();
    load();
}

QCoro::Task<> UpdateHistory::load()
{
    QPointer<UpdateHistory> self(this);
    const Liveness alive = m_ref.liveness();
    // Each load takes the next number. If load 2 starts while load 1 still waits, load 1 finds 2
    // in m_generation and drops its entries instead of overwriting newer ones.
    const quint64 generation = ++m_generation;
    QCoro::Task<QList<AppUpdateInfo>> fetching = UpdateInfoService::fetchHistory();
    QList<AppUpdateInfo> entries = co_await fetching;
    if (!self || !alive || generation != m_generation)
        co_return;
    // The qualifier is needed: the member installedVersion() hides the free function and would
    // return m_installed itself.
    m_installed = kv::installedVersion();
    // An empty list is still shown as Ready, since fetchHistory gives no failure to tell apart.
    m_entries = std::move(entries);
    // The installed version is the program's own; without it the page cannot mark anything.
    m_status = m_installed.trimmed().isEmpty() ? Status::Failed : Status::Ready;
    Q_EMIT changed();
}

const Provider<UpdateHistory> updateHistoryProvider{QStringLiteral("updateHistoryProvider"), [](Ref &ref) {
                                                        return std::make_shared<UpdateHistory>(ref);
                                                    }};

} // namespace kv
