#include "services/backend/file_session_storage.h"

#include "config/deployment.h"
#include "utils/log.h"
#include "utils/private_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace kv {

namespace {
constexpr auto kPrefix = u"[session] ";
} // namespace

FileSessionStorage &FileSessionStorage::instance()
{
    static FileSessionStorage store(std::nullopt, deployment().backendUrl);
    return store;
}

bool sessionRestoreFailed()
{
    return FileSessionStorage::instance().restoreFailed();
}

FileSessionStorage::FileSessionStorage(std::optional<QString> directory, QString backendUrl)
    : m_directoryOverride(std::move(directory)), m_backendUrl(std::move(backendUrl))
{
}

QString FileSessionStorage::legacyPreferenceKey() const
{
    const QString host = QUrl(m_backendUrl).host();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0) + QStringLiteral("-auth-token");
}

bool FileSessionStorage::isUsableSession(const QString &text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (!o.value(u"access_token").isString() || !o.value(u"token_type").isString()
        || !o.value(u"refresh_token").isString())
        return false;
    const QJsonValue user = o.value(u"user");
    return user.isObject() && user.toObject().value(u"id").isString();
}

QString FileSessionStorage::resolveDirectory(QString *error) const
{
    const QString dir = m_directoryOverride ? *m_directoryOverride
                                            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) {
        *error = QStringLiteral("không có thư mục dữ liệu ứng dụng");
        return {};
    }
    if (!ensurePrivateDirectory(dir)) {
        *error = QStringLiteral("không tạo được ") + dir;
        return {};
    }
    return dir;
}

std::optional<QString> FileSessionStorage::readUsable(const QString &path) const
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(f.readAll());
    if (f.error() != QFileDevice::NoError || !isUsableSession(text))
        return std::nullopt;
    return text;
}

void FileSessionStorage::initialize()
{
    QString error;
    const QString dir = resolveDirectory(&error);
    if (dir.isEmpty()) {
        logLine(kPrefix, QStringLiteral("không lấy được thư mục lưu: ") + error);
        return;
    }
    m_sessionFile = QDir(dir).filePath(QStringLiteral("session.json"));
    m_backupFile = m_sessionFile + QStringLiteral(".bak");

    m_cached = readUsable(m_sessionFile);
    if (!m_cached)
        m_cached = readUsable(m_backupFile);
    if (m_cached)
        return;

    if (QFile::exists(m_sessionFile) || QFile::exists(m_backupFile)) {
        m_restoreFailed = true;
        return;
    }

    // Neither file: take over a session an older version kept in the preferences.
    QSettings prefs;
    const QString key = legacyPreferenceKey();
    const QVariant legacy = prefs.value(key);
    if (prefs.status() != QSettings::NoError) {
        logLine(kPrefix, QStringLiteral("đọc phiên bản cũ thất bại: lỗi đọc tệp cài đặt"));
        return;
    }
    const QString text = legacy.toString();
    if (!legacy.isValid() || !isUsableSession(text))
        return;
    m_cached = text;
    persistSession(text);
    if (QFile::exists(m_sessionFile))
        prefs.remove(key);
}

void FileSessionStorage::persistSession(const QString &sessionJson)
{
    if (m_sessionFile.isEmpty())
        return;
    m_cached = sessionJson;
    // Writes are synchronous on the UI thread, so overlapping calls take effect in call order and the
    // file always ends with the text of the last one.
    // The backup is a convenience; the new session is not: the old one may hold a refresh token the
    // server has already spent, so a failed backup is logged and the new session written all the same.
    QString error;
    if (QFile::exists(m_sessionFile)) {
        QFile current(m_sessionFile);
        if (!current.open(QIODevice::ReadOnly))
            logLine(kPrefix, QStringLiteral("sao lưu phiên thất bại: ") + current.errorString());
        else if (!writePrivateFile(m_backupFile, current.readAll(), &error))
            logLine(kPrefix, QStringLiteral("sao lưu phiên thất bại: ") + error);
    }
    if (!writePrivateFileAtomically(m_sessionFile, tmpFilePath(), sessionJson.toUtf8(), &error))
        logLine(kPrefix, QStringLiteral("ghi phiên thất bại: ") + error);
}

QString FileSessionStorage::tmpFilePath() const
{
    return m_sessionFile.isEmpty() ? QString() : m_sessionFile + QStringLiteral(".tmp");
}

void FileSessionStorage::removePersistedSession()
{
    m_cached.reset();
    m_restoreFailed = false;
    // The temporary file of an interrupted write holds a session too.
    for (const QString &path : {m_sessionFile, m_backupFile, tmpFilePath()}) {
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        QFile f(path);
        if (!f.remove())
            logLine(kPrefix, QStringLiteral("xoá phiên thất bại: ") + f.errorString());
    }
    QSettings prefs;
    prefs.remove(legacyPreferenceKey());
    prefs.sync();
    if (prefs.status() != QSettings::NoError)
        logLine(kPrefix, QStringLiteral("xoá phiên bản cũ thất bại: lỗi ghi tệp cài đặt"));
}

} // namespace kv
