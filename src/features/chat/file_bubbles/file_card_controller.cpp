/*
 * Turns a message's attachment into card state and carries out presses and taps. setMessage()
 * stores the file and looks for a copy already on disk; press() then opens what is known, or
 * starts saveAs() or, by way of the folder picker, extract(). Both coroutines fetch through the
 * download cache, have the saved path remembered, and after a wait touch the card only while the
 * shared m_alive flag is true. m_busy admits one of them at a time.
 */
#include "features/chat/file_bubbles/file_card_controller.h"

#include "features/chat/file_bubbles/file_card_rules.h"
#include "services/files/file_download_service.h"
#include "services/files/folder_archive_service.h"
#include "services/files/html_attachment.h"
#include "services/navigation/navigator.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {

FileDownloadService &filesOf(const FileCardServices &s)
{
    return s.files ? *s.files : FileDownloadService::instance();
}

FolderArchiveService &archivesOf(const FileCardServices &s)
{
    return s.archives ? *s.archives : FolderArchiveService::instance();
}

// Links handed to the desktop: http and https only.
bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// The attachment through the download cache: the cached copy when there is one, else a fresh download.
QCoro::Task<Result<QString>> fetchCached(FileDownloadService &files, QString url, QString fileName)
{
    // A path alone does not prove that a copy exists, so the file itself is checked before the
    // download is skipped.
    const QString cached = files.localPathFor(url, fileName);
    if (!cached.isEmpty() && QFileInfo(cached).isFile())
        co_return cached;
    auto task = files.download(url, fileName);
    co_return co_await task;
}

} // namespace

// Handed out by reference, so a replaced member takes effect at the next read; a running save or
// extraction keeps the copy it took at its start.
FileCardServices &fileCardServices()
{
    static FileCardServices services;
    return services;
}

FileCardController::FileCardController(QObject *parent) : QObject(parent) {}

// Coroutines still running share the flag cleared here and test it before they touch a member
// after a wait.
FileCardController::~FileCardController()
{
    *m_alive = false;
}

void FileCardController::setMessage(const Message &message)
{
    const std::optional<FileMetadata> file = message.file();
    // The saved state belongs to the URL, not to the message: an update with the same URL keeps
    // the known paths, while a new URL, or a missing file on either side, clears them and searches
    // again.
    const bool sameUrl = m_file && file && m_file->url() == file->url();
    m_message = message;
    m_file = file;
    if (!sameUrl) {
        m_downloaded = false;
        m_savedPath.clear();
        m_extracted.clear();
        lookup();
    }
    Q_EMIT messageChanged();
    Q_EMIT stateChanged();
}

void FileCardController::setOwn(bool v)
{
    if (m_own == v)
        return;
    m_own = v;
    Q_EMIT messageChanged();
}

QString FileCardController::fileName() const
{
    return m_file ? m_file->fileName() : QString();
}

QString FileCardController::detailText() const
{
    return m_file ? file_cards::detailText(*m_file) : QString();
}

bool FileCardController::folderZip() const
{
    return m_file && m_file->isFolder();
}

bool FileCardController::html() const
{
    return m_file && !m_file->isFolder() && isHtmlAttachment(m_file->fileName(), m_file->mimeType());
}

// Rests on the remembered state and does not look at the disk; press() checks that an extracted
// folder still exists before it opens it.
bool FileCardController::done() const
{
    return folderZip() ? !m_extracted.isEmpty() : m_downloaded;
}

QString FileCardController::doneText() const
{
    if (!done())
        return {};
    return folderZip() ? QStringLiteral("Đã lưu") : QStringLiteral("Đã tải về");
}

QString FileCardController::buttonIcon() const
{
    if (m_busy)
        return {};
    if (done())
        return QStringLiteral("folder-open");
    return folderZip() ? QStringLiteral("folder-download") : QStringLiteral("tray-arrow-down");
}

QString FileCardController::buttonTip() const
{
    if (m_busy)
        return {};
    if (folderZip())
        return done() ? QStringLiteral("Mở thư mục đã giải nén\n") + m_extracted
                      : QStringLiteral("Tải về & giải nén thành thư mục");
    if (done())
        return QStringLiteral("Mở thư mục chứa tệp\n") + QFileInfo(m_savedPath).absolutePath();
    return QStringLiteral("Tải xuống");
}

QString FileCardController::downloadsFolder() const
{
    const FileCardServices &s = fileCardServices();
    if (!s.downloadsDir.isEmpty())
        return s.downloadsDir;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : downloads;
}

void FileCardController::lookup()
{
    if (!m_file)
        return;
    FileDownloadService &files = filesOf(fileCardServices());
    if (m_file->isFolder()) {
        if (std::optional<QString> folder = files.savedDirectoryFor(m_file->url()))
            m_extracted = *folder;
        return;
    }
    // Differs from downloadsFolder() in having no temporary folder to fall back on: without a
    // downloads folder the path is empty, and findSavedCopy() then skips its search by name and
    // size.
    const QString downloads = fileCardServices().downloadsDir.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                  : fileCardServices().downloadsDir;
    if (std::optional<QString> copy = file_cards::findSavedCopy(files, *m_file, downloads)) {
        m_downloaded = true;
        m_savedPath = *copy;
    }
}

void FileCardController::setBusy(bool v)
{
    if (m_busy == v)
        return;
    m_busy = v;
    Q_EMIT stateChanged();
}

void FileCardController::press()
{
    if (m_busy || !m_file)
        return;
    if (m_file->isFolder()) {
        // A folder removed since its extraction falls through to the picker, so it can be
        // extracted again.
        if (!m_extracted.isEmpty() && QFileInfo(m_extracted).isDir()) {
            openFolder(m_extracted);
            return;
        }
        Q_EMIT folderPickRequested();
        return;
    }
    if (m_downloaded && !m_savedPath.isEmpty()) {
        revealSaved(m_savedPath);
        return;
    }
    saveAs();
}

void FileCardController::tap()
{
    if (!m_file)
        return;
    if (m_file->isFolder()) {
        press();
        return;
    }
    if (html()) {
        openHtmlAttachment(this, m_navigator.data(), m_file->fileName(), m_file->url(),
                           m_own ? FileDownloadService::HtmlOrigin::Own : FileDownloadService::HtmlOrigin::Other);
        return;
    }
    // Strict parsing makes a malformed address invalid, and the tap then does nothing.
    const QUrl url(m_file->url(), QUrl::StrictMode);
    if (!isWebUrl(url))
        return;
    const FileCardServices &s = fileCardServices();
    if (s.openExternally)
        s.openExternally(url);
    else
        QDesktopServices::openUrl(url);
}

void FileCardController::extractInto(const QUrl &parentFolder)
{
    // Tested again because the picker answers later, when the card may be busy or show another
    // attachment.
    if (m_busy || !m_file || !m_file->isFolder())
        return;
    // A URL holding a bare path such as "/home/a" has no file scheme and is used as it is written.
    const QString parent = parentFolder.isLocalFile() ? parentFolder.toLocalFile() : parentFolder.toString();
    if (parent.isEmpty() || !QFileInfo(parent).isDir())
        return;
    extract(parent);
}

// The path is taken by value so that the coroutine's frame owns it during the wait, even if
// m_extracted changes.
QCoro::Task<> FileCardController::openFolder(QString folder)
{
    auto task = filesOf(fileCardServices()).openFolder(folder);
    co_await task;
}

QCoro::Task<> FileCardController::revealSaved(QString path)
{
    auto task = filesOf(fileCardServices()).revealInFolder(path);
    co_await task;
}

QCoro::Task<> FileCardController::saveAs()
{
    // These local copies outlive the card, so the save can finish after the card is destroyed.
    // press() has already checked that m_file is set.
    const FileMetadata file = *m_file;
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<FileCardController> self(this);
    const FileCardServices services = fileCardServices();
    const SaveDialog dialog = services.saveDialog ? services.saveDialog : portalSaveDialog();

    // Worked out before the first wait, since downloadsFolder() is a member and the card may be
    // gone afterwards.
    const QString fallbackFolder = downloadsFolder();

    m_busy = true; // refuses a second press while the dialog is open
    auto asking = dialog(kSaveTitle, file_cards::plainName(file.fileName()));
    const SaveChoice choice = co_await asking;
    if (choice.outcome == SaveChoice::Outcome::Cancelled) {
        // No signal is needed here: the view was not told that m_busy had been set.
        if (*alive)
            m_busy = false;
        co_return;
    }
    if (*alive) {
        // Back to false first, because setBusy() returns early on an unchanged value and would not
        // emit stateChanged; from here on the view shows the card as busy.
        m_busy = false;
        setBusy(true);
    }

    FileDownloadService &files = filesOf(services);
    auto fetching = fetchCached(files, file.url(), file.fileName());
    const Result<QString> fetched = co_await fetching;
    bool ok = false;
    QString dest;
    if (fetched) {
        if (choice.outcome == SaveChoice::Outcome::Chosen) {
            dest = choice.path;
        } else {
            QDir().mkpath(fallbackFolder);
            dest = file_cards::uniqueDest(fallbackFolder, file.fileName());
        }
        // The copy comes first and its path is remembered only when it is complete, so a failed
        // copy is never recorded. Both must succeed for the card to count as saved.
        ok = file_cards::copyFile(fetched.value(), dest).ok() && files.rememberSavedPath(file.url(), dest).ok();
    }
    if (!*alive || !self)
        co_return;
    if (ok) {
        m_downloaded = true;
        m_savedPath = dest;
        Q_EMIT self->toast(QStringLiteral("Đã lưu: ") + dest);
    } else {
        Q_EMIT self->toast(QStringLiteral("Tải xuống thất bại"));
    }
    // Set directly, so that the one stateChanged below covers both the new path and the end of the
    // busy state.
    m_busy = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> FileCardController::extract(QString parent)
{
    const FileMetadata file = *m_file;
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<FileCardController> self(this);
    const FileCardServices services = fileCardServices();
    FileDownloadService &files = filesOf(services);
    FolderArchiveService &archives = archivesOf(services);
    setBusy(true);

    auto fetching = fetchCached(files, file.url(), file.fileName());
    const Result<QString> fetched = co_await fetching;
    // Stays empty unless the fetch, the extraction and the remembering all succeed; when empty,
    // the failure toast is shown and no folder is opened.
    QString folder;
    if (fetched) {
        auto extracting = archives.extractZip(parent, file_cards::folderName(file.fileName()), fetched.value());
        const Result<QString> made = co_await extracting;
        if (made && files.rememberSavedPath(file.url(), made.value()).ok())
            folder = made.value();
    }
    if (*alive && self) {
        if (!folder.isEmpty()) {
            m_extracted = folder;
            Q_EMIT self->toast(QStringLiteral("Đã giải nén: ") + folder);
        } else {
            Q_EMIT self->toast(QStringLiteral("Tải và giải nén thư mục thất bại"));
        }
        m_busy = false;
        Q_EMIT stateChanged();
    }
    // Outside the check above and using locals only, so the folder opens even when the card has
    // gone.
    if (!folder.isEmpty()) {
        auto opening = files.openFolder(folder);
        co_await opening;
    }
}

} // namespace kv
