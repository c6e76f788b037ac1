/*
 * Runs the download, copy, share and forward actions of a media window as coroutines that report
 * their progress and outcome as text through a signal. Each takes its item by value, so a session
 * that changes meanwhile does not affect it. The save dialog, file manager and clipboard are
 * reached through functions in the options, which the constructor fills with defaults where they
 * are empty. The object may be destroyed while an action is suspended, so a guarded pointer is
 * tested after each await before any member is used.
 */
#include "features/media/actions/media_actions.h"

#include "features/media/actions/media_fetch.h"
#include "features/media/actions/media_names.h"
#include "services/files/file_download_service.h"
#include "services/media/clipboard_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/safe_path.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <vector>

namespace kv {

namespace {

// Share copies live in private folders that stay until the program ends (the file manager shows them).
std::vector<std::unique_ptr<QTemporaryDir>> &shareFolders()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

QCoro::Task<Result<void>> showInFileManager(QString path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call gives up after 5000 ms, so a file manager that does not answer ends in an error
    // instead of holding up the share.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    PendingResult<QString> done;
    // The callback writes to a local by reference; this holds because the coroutine frame keeps
    // both the watcher and the result until the wait below is over. An empty string stands for
    // success.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&done](QDBusPendingCallWatcher *w) {
        done.set(w->isError() ? w->error().message() : QString());
    });
    const QString error = co_await done.wait();
    if (!error.isEmpty())
        co_return Error::other(error);
    co_return Result<void>{};
}

} // namespace

MediaActions::MediaActions(QObject *parent) : MediaActions(Options{}, parent) {}

MediaActions::MediaActions(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // Each function is defaulted on its own, so a caller can replace one and keep the others.
    if (!m_options.saveDialog)
        m_options.saveDialog = portalSaveDialog();
    if (!m_options.showFile)
        m_options.showFile = showInFileManager;
    if (!m_options.copyImage)
        m_options.copyImage = [](QByteArray bytes) { return ClipboardService::copyImage(std::move(bytes)); };
}

MediaActions::~MediaActions() = default;

void MediaActions::setSession(MediaWindowSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

std::optional<MediaWindowItem> MediaActions::itemAt(int index) const
{
    if (!m_session || !m_session->payload())
        return std::nullopt;
    const QList<MediaWindowItem> &items = m_session->payload()->items;
    // With three items, index 3 gives nullopt, as does a missing session or payload; the run
    // methods take that as nothing to do and end silently.
    if (index < 0 || index >= items.size())
        return std::nullopt;
    return items.at(index);
}

QString MediaActions::downloadsDir() const
{
    if (!m_options.downloadsDir.isEmpty())
        return m_options.downloadsDir;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A platform without a download location falls back to the temporary folder, so the result is
    // never empty on that account.
    return dir.isEmpty() ? tempDir() : dir;
}

QString MediaActions::tempDir() const
{
    return m_options.tempDir.isEmpty() ? QDir::tempPath() : m_options.tempDir;
}

QCoro::Task<> MediaActions::runDownload(std::optional<MediaWindowItem> item)
{
    if (!item)
        co_return;
    QPointer self(this);
    const QString name = media_names::outName(*item, clock().nowMs());
    const SaveChoice choice = co_await m_options.saveDialog(QStringLiteral("Lưu tệp về máy"), name);
    // A cancelled dialog ends the action without a message.
    if (!self || choice.outcome == SaveChoice::Outcome::Cancelled)
        co_return;
    Q_EMIT reported(QStringLiteral("Đang tải xuống…"));
    const QUrl url(item->url);
    // The address is checked before a target is chosen or a folder created; a refused one gives
    // the same text as a failed connection.
    if (!media_fetch::isAllowed(url)) {
        Q_EMIT reported(QStringLiteral("Không tải được nội dung (kiểm tra kết nối)"));
        co_return;
    }
    QString target;
    if (choice.outcome == SaveChoice::Outcome::Chosen) {
        // Cancelled has already returned, so this branch takes any other outcome in which the
        // dialog yielded no path.
        target = choice.path;
    } else {
        // Without the user's choice the file never replaces one already there.
        const QString folder = downloadsDir();
        QDir().mkpath(folder);
        target = media_names::freePathIn(folder, name);
        // The name is derived from the item, so the joined path is checked to be still inside the
        // folder before anything is written.
        if (!isPathInside(folder, target)) {
            Q_EMIT reported(QStringLiteral("Không lưu được: tên tệp không hợp lệ"));
            co_return;
        }
    }
    const Result<void> saved = co_await media_fetch::fetchToFile(url, target);
    if (!self)
        co_return;
    if (!saved.ok()) {
        // Network, timeout and HTTP errors share the connection hint; other kinds, such as a
        // failed write, show their own message.
        const bool network = saved.error().kind == Error::Kind::Network || saved.error().kind == Error::Kind::Timeout
                             || saved.error().kind == Error::Kind::Http;
        Q_EMIT reported(network ? QStringLiteral("Không tải được nội dung (kiểm tra kết nối)")
                                : QStringLiteral("Không lưu được: ") + saved.error().message);
        co_return;
    }
    (void)FileDownloadService::instance().rememberSavedPath(item->url, target);
    Q_EMIT reported(QStringLiteral("Đã lưu: ") + target);
}

QCoro::Task<> MediaActions::runCopy(std::optional<MediaWindowItem> item)
{
    // Videos are skipped without a message, since only images go to the clipboard.
    if (!item || item->isVideo())
        co_return;
    QPointer self(this);
    const Result<QByteArray> bytes = co_await media_fetch::fetchBytes(QUrl(item->url), kCopyLimitBytes);
    if (!self)
        co_return;
    // An empty body counts as a failed download, as it holds no image to copy.
    if (!bytes.ok() || bytes.value().isEmpty()) {
        Q_EMIT reported(QStringLiteral("Không tải được ảnh để sao chép"));
        co_return;
    }
    const bool copied = co_await m_options.copyImage(bytes.value());
    if (self)
        Q_EMIT reported(copied ? QStringLiteral("Đã sao chép ảnh") : QStringLiteral("Không sao chép được ảnh"));
}

QCoro::Task<> MediaActions::runShare(std::optional<MediaWindowItem> item)
{
    if (!item)
        co_return;
    QPointer self(this);
    // QTemporaryDir replaces the X characters with random ones, so two shares of files with the
    // same name do not collide.
    auto folder = std::make_unique<QTemporaryDir>(QDir(tempDir()).filePath(QStringLiteral("kestrovane-share-XXXXXX")));
    QString path;
    // Starting out as an error sends an unusable folder into the same failure branch as a failed
    // download.
    Result<void> fetched = Error::other(QString());
    if (folder->isValid()) {
        path = folder->filePath(media_names::outName(*item, clock().nowMs()));
        fetched = co_await media_fetch::fetchToFile(QUrl(item->url), path);
    }
    if (!self)
        co_return;
    if (!fetched.ok()) {
        Q_EMIT reported(QStringLiteral("Không chuẩn bị được tệp để chia sẻ"));
        co_return;
    }
    // Only a fetched copy is kept. On the earlier returns the local pointer deletes the folder
    // with whatever was written, while from here on the file outlives this object, as the file
    // manager needs it.
    shareFolders().push_back(std::move(folder));
    const Result<void> shown = co_await m_options.showFile(path);
    if (self && !shown.ok())
        Q_EMIT reported(QStringLiteral("Không chia sẻ được: ") + shown.error().message);
}

// This is more than a query: a false answer also reports the reason, so calling it merely to set a
// button's state would show the message.
bool MediaActions::canForward()
{
    if (m_session && m_session->payload() && !m_session->payload()->forwardTargets.isEmpty())
        return true;
    Q_EMIT reported(QStringLiteral("Không có cuộc trò chuyện nào để chuyển tiếp"));
    return false;
}

QCoro::Task<> MediaActions::runForward(std::optional<MediaWindowItem> item, int targetIndex)
{
    if (!item || !m_session || !m_session->payload())
        co_return;
    // The targets are copied because the target's name is read again after the await, when the
    // session's payload may have changed.
    const QList<MediaWindowForwardTarget> targets = m_session->payload()->forwardTargets;
    if (targetIndex < 0 || targetIndex >= targets.size())
        co_return;
    QPointer self(this);
    const MediaWindowForwardTarget target = targets.at(targetIndex);
    MediaForwardRequest request;
    request.targetGroupId = target.groupId;
    request.content = item->fileName;
    request.contentType = item->type;
    request.metadata = item->metadata;
    // The request stays in the coroutine frame until forward finishes, and the session is not
    // touched again afterwards.
    const bool ok = co_await m_session->forward(request);
    if (self)
        Q_EMIT reported(ok ? QStringLiteral("Đã chuyển tiếp tới ") + target.name : QStringLiteral("Chuyển tiếp thất bại"));
}

} // namespace kv
