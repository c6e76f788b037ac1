#pragma once

#include "utils/result.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kv {

// Local copies of downloaded attachments: the "attachments" cache in the documents directory, the
// "custom_paths.json" index of where the user saved each attachment (or extracted a zipped folder),
// and local HTML copies that declare their character set.
//
// Only https URLs are fetched or opened. A download is written to "<path>.part" and renamed over the
// target when complete, so a failed one leaves neither a file that reads as downloaded nor a damaged
// earlier copy. File names from message metadata become one sanitised base name.
class FileDownloadService : public QObject
{
    Q_OBJECT
public:
    using ProgressFn = std::function<void(double fraction)>;

    struct Options
    {
        QString documentsDir; // empty: the platform's documents directory
        QString tempDir;      // empty: the platform's temporary directory
        // Also fetch plain http from 127.0.0.1 / ::1 / localhost (local test servers only).
        bool allowInsecureLoopback = false;
    };

    // Who sent an HTML attachment: the user's own files may be opened from a local copy.
    enum class HtmlOrigin { Own, Other };

    static FileDownloadService &instance();

    explicit FileDownloadService(QObject *parent = nullptr);
    explicit FileDownloadService(Options options, QObject *parent = nullptr);
    ~FileDownloadService() override;

    // ---- cache and index (local, answered at once) ----

    // documents/attachments/<md5-12 of url>/<sanitised file name>. Touches no disk.
    QString localPathFor(const QString &url, const QString &fileName) const;
    // The recorded path if a file is there, else the cached copy if there is one, else nullopt.
    std::optional<QString> resolveLocalPath(const QString &url, const QString &fileName);
    // The recorded path if a folder is there, else nullopt.
    std::optional<QString> savedDirectoryFor(const QString &url);
    // Records `path` for `url` in the index (replacing an earlier entry). The write is atomic; a
    // damaged index file is kept beside it as "custom_paths.json.damaged-<ms>" before being replaced.
    Result<void> rememberSavedPath(const QString &url, const QString &path);

    // ---- downloads ----

    // Downloads into the cache (overwriting an earlier copy only once complete) and returns the cache
    // path. `onProgress` gets received/total while bytes arrive, only when the total is known.
    QCoro::Task<Result<QString>> download(QString url, QString fileName, ProgressFn onProgress = {});
    // Downloads to a path the user chose, records it in the index and returns it.
    QCoro::Task<Result<QString>> downloadToPath(QString url, QString path, ProgressFn onProgress = {});

    // ---- HTML attachments ----

    // Downloads an HTML attachment and writes a copy that declares its character set under
    // temp/html_preview/<md5-12 of url>/ (a folder of this user only); returns its path.
    QCoro::Task<Result<QString>> saveHtmlPreview(QString url, QString fileName);
    // Opens an HTML attachment in the user's browser: the user's own from a local preview copy,
    // anyone else's only by its https URL (never from a local file).
    QCoro::Task<Result<void>> openHtmlAttachment(QString url, QString fileName, HtmlOrigin origin);
    // The attachment's text, decoded as UTF-8, for the in-app view that shows it as plain text.
    QCoro::Task<Result<QString>> fetchHtmlText(QString url);

    // ---- outside programs ----

    // Opens the folder holding `filePath` (see openFolder).
    QCoro::Task<Result<void>> revealInFolder(QString filePath);
    // Runs `xdg-open <absolute folder path>` and waits for it; the exit status is ignored.
    QCoro::Task<Result<void>> openFolder(QString folderPath);
    // Opens an https URL in the user's browser.
    QCoro::Task<Result<void>> openUrl(QString url);

    // Whether this service fetches or opens `url` at all.
    bool isAllowedUrl(const QUrl &url) const;

    QString attachmentsDir() const;
    QString indexFilePath() const;
    QString htmlPreviewDir() const;

    // The first 12 hex digits of the MD5 of the URL's UTF-8 bytes.
    static QString urlKey(const QString &url);
    // The preview bytes for a downloaded document: unchanged if "charset" appears in its first 2048
    // characters, otherwise with <meta charset="utf-8"> after the first <head...> tag (or at the start).
    static QByteArray withCharsetDeclared(const QByteArray &body);

Q_SIGNALS:
    void targetReleased();

private:
    QCoro::Task<Result<QString>> fetchToFile(QUrl url, QString target, ProgressFn onProgress);
    QCoro::Task<Result<QByteArray>> fetchBytes(QUrl url);
    QCoro::Task<Result<void>> transfer(QUrl url, std::function<bool(const QByteArray &)> sink, ProgressFn onProgress);
    Result<QUrl> checkedUrl(const QString &url) const;
    QJsonObject readIndex();

    Options m_options;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<QJsonObject> m_index;
    qint64 m_indexReadAtMs = 0;
    bool m_indexDamaged = false;
    QSet<QString> m_busyTargets;
};

} // namespace kv
