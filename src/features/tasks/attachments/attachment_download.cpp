/*
 * Runs one file's download as a small state machine that QML can bind to. press is the entry
 * point: it opens an existing copy, starts a download directly, or raises m_asking and waits for
 * one of the save callbacks, of which saveChosen and saveFailed lead into the same download
 * coroutine. State changes go through setState, except progress steps, which the coroutine's
 * callback writes itself.
 */
#include "features/tasks/attachments/attachment_download.h"

#include "features/tasks/attachments/attachment_services.h"
#include "services/files/file_download_service.h"
#include "utils/safe_path.h"
#include "widgets/toast_controller.h"

#include <QDir>
#include <QStandardPaths>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

AttachmentDownload::AttachmentDownload(QObject *parent) : QObject(parent) {}

AttachmentDownload::~AttachmentDownload() = default;

void AttachmentDownload::componentComplete()
{
    // QML may assign the properties in any order while it builds the object, so the first lookup
    // waits until the url and the file name are both in place.
    m_complete = true;
    lookup();
}

void AttachmentDownload::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT sourceChanged();
    // lookup returns unless the state is Idle, so a result that belongs to the previous URL has to
    // be cleared before it runs.
    if (m_complete && m_state != Downloading)
        setState(Idle, 0, {});
    if (m_complete)
        lookup();
}

void AttachmentDownload::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    Q_EMIT sourceChanged();
}

void AttachmentDownload::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT sourceChanged();
}

QString AttachmentDownload::tip() const
{
    const bool save = m_mode == SaveAs;
    switch (m_state) {
    case Idle: return save ? u"Tải về"_s : u"Tải xuống"_s;
    case Downloading: return save ? u"Đang tải về…"_s : QString();
    case Downloaded: return save ? u"Mở thư mục chứa tệp"_s : u"Mở tệp"_s;
    case Error: return u"Tải lại"_s;
    }
    return {};
}

QString AttachmentDownload::downloadName() const
{
    QString name = m_fileName;
    if (name.isEmpty()) {
        // With no file name, a URL whose path is "/a/b.pdf" gives "b.pdf"; a path ending in "/"
        // has an empty last segment and gives "tệp".
        const QUrl parsed(m_url);
        const QString path = parsed.isValid() ? parsed.path() : QString();
        const QString last = path.section(u'/', -1);
        name = last.isEmpty() ? u"tệp"_s : last;
    }
    return safeBaseName(name);
}

namespace {

QString saveFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

} // namespace

QUrl AttachmentDownload::suggestedSaveUrl() const
{
    return QUrl::fromLocalFile(saveFolder() + u'/' + downloadName());
}

QUrl AttachmentDownload::suggestedSaveFolder() const
{
    return QUrl::fromLocalFile(saveFolder());
}

std::optional<QString> AttachmentDownload::existingCopy()
{
    if (m_url.isEmpty())
        return std::nullopt;
    return attachmentFiles().resolveLocalPath(m_url, downloadName());
}

void AttachmentDownload::lookup()
{
    if (m_state != Idle)
        return;
    if (const std::optional<QString> path = existingCopy())
        setState(Downloaded, 0, *path);
}

void AttachmentDownload::setState(State state, qreal progress, const QString &path)
{
    // The three fields are set before the one signal, so a handler that reads state, progress and
    // localPath finds them in agreement.
    m_state = state;
    m_progress = progress;
    m_localPath = path;
    Q_EMIT stateChanged();
}

void AttachmentDownload::press()
{
    if (m_url.isEmpty() || m_state == Downloading || m_asking)
        return;
    if (m_state == Downloaded && !m_localPath.isEmpty()) {
        // The copy may have been moved or deleted since the state was set, so it is looked up
        // again. When it is gone, the state drops to Idle and the press carries on below as a
        // first one would.
        if (const std::optional<QString> path = existingCopy()) {
            if (m_mode == SaveAs)
                attachmentFiles().revealInFolder(*path);
            else
                openLocalFile(*path);
            return;
        }
        setState(Idle, 0, {});
    }
    if (m_mode == Cache) {
        download(std::nullopt);
        return;
    }
    // Set before the signal because a handler may answer at once, and saveChosen and saveFailed
    // ignore an answer while m_asking is false.
    m_asking = true;
    Q_EMIT saveRequested(downloadName());
}

void AttachmentDownload::saveChosen(const QUrl &fileUrl)
{
    if (!m_asking)
        return;
    m_asking = false;
    // A target that is not a local path cannot be handed on as a file path, so the download runs
    // without one, as it does in Cache mode.
    if (!fileUrl.isLocalFile() || fileUrl.toLocalFile().isEmpty()) {
        download(std::nullopt);
        return;
    }
    download(fileUrl.toLocalFile());
}

void AttachmentDownload::saveCancelled()
{
    m_asking = false;
}

void AttachmentDownload::saveFailed()
{
    if (!m_asking)
        return;
    m_asking = false;
    download(std::nullopt);
}

QCoro::Task<> AttachmentDownload::download(std::optional<QString> path)
{
    // The object can be destroyed while the download is awaited. This guarded pointer is tested
    // right after the co_await, before any member is touched, and the progress callback tests it
    // too.
    QPointer<AttachmentDownload> self(this);
    setState(Downloading, 0, {});
    const auto onProgress = [self](double fraction) {
        // The state test drops a progress report that arrives after the download has ended, which
        // would otherwise overwrite the final progress.
        if (self && self->m_state == Downloading) {
            self->m_progress = fraction;
            Q_EMIT self->stateChanged();
        }
    };
    FileDownloadService &files = attachmentFiles();
    const QString url = m_url;
    const QString name = downloadName();
    QCoro::Task<Result<QString>> running = path ? files.downloadToPath(url, *path, onProgress)
                                                : files.download(url, name, onProgress);
    const Result<QString> done = co_await std::move(running);
    if (!self)
        co_return;
    if (!done.ok()) {
        setState(Error, 0, {});
        ToastController::instance()->showAppError(u"Tải tệp thất bại"_s);
        co_return;
    }
    const QString saved = done.value();
    setState(Downloaded, 1, saved);
    if (m_mode == SaveAs) {
        // The action captures the saved path by value and not this, so it still works when the
        // button is gone by the time the toast is clicked.
        ToastController::instance()->showAppSuccess(u"Đã tải về "_s + m_fileName, u"Mở thư mục"_s, [saved] {
            attachmentFiles().revealInFolder(saved);
        });
    }
}

} // namespace kv::tasks
