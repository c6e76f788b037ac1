#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv {

// The record under which every uploaded file is kept in a message's metadata, a task attachment or a
// comment. Immutable: the name, size, type and URL of an uploaded file never change; dimensions,
// duration, caption and the folder flag are added with the with…() copies.
class FileMetadata
{
public:
    FileMetadata() = default;
    FileMetadata(QString fileName, qint64 fileSize, QString mimeType, QString url);

    // Never fails: a missing, null or mistyped field takes its default ("file", 0,
    // "application/octet-stream", "", none, false). Numbers are truncated to integers.
    static FileMetadata fromJson(const QJsonObject &json);
    // Keys in a fixed order; optional keys only when present (caption only when not empty,
    // is_folder only when true).
    QJsonObject toJson() const;

    const QString &fileName() const { return m_fileName; }
    qint64 fileSize() const { return m_fileSize; }
    const QString &mimeType() const { return m_mimeType; }
    const QString &url() const { return m_url; }
    std::optional<qint64> width() const { return m_width; }
    std::optional<qint64> height() const { return m_height; }
    const std::optional<QString> &caption() const { return m_caption; }
    std::optional<qint64> durationMs() const { return m_durationMs; }
    bool isFolder() const { return m_isFolder; }
    std::optional<qint64> folderFileCount() const { return m_folderFileCount; }

    // Copy-with: each returns a copy with one field changed.
    FileMetadata withWidth(std::optional<qint64> v) const;
    FileMetadata withHeight(std::optional<qint64> v) const;
    FileMetadata withCaption(std::optional<QString> v) const;
    FileMetadata withDurationMs(std::optional<qint64> v) const;
    FileMetadata withIsFolder(bool v) const;
    FileMetadata withFolderFileCount(std::optional<qint64> v) const;

    bool operator==(const FileMetadata &other) const = default;

private:
    QString m_fileName = QStringLiteral("file");
    qint64 m_fileSize = 0;
    QString m_mimeType = QStringLiteral("application/octet-stream");
    QString m_url;
    std::optional<qint64> m_width;
    std::optional<qint64> m_height;
    std::optional<QString> m_caption;
    std::optional<qint64> m_durationMs;
    bool m_isFolder = false;
    std::optional<qint64> m_folderFileCount;
};

} // namespace kv
