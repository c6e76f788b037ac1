#include "models/file_metadata.h"

#include "models/json_fields.h"

#include <QJsonValue>

namespace kv {

FileMetadata::FileMetadata(QString fileName, qint64 fileSize, QString mimeType, QString url)
    : m_fileName(std::move(fileName)), m_fileSize(fileSize), m_mimeType(std::move(mimeType)), m_url(std::move(url))
{
}

FileMetadata FileMetadata::fromJson(const QJsonObject &json)
{
    FileMetadata m;
    m.m_fileName = json::optText(json.value(QLatin1String("file_name"))).value_or(QStringLiteral("file"));
    m.m_fileSize = json::optInt(json.value(QLatin1String("file_size"))).value_or(0);
    m.m_mimeType = json::optText(json.value(QLatin1String("mime_type")))
                       .value_or(QStringLiteral("application/octet-stream"));
    m.m_url = json::optText(json.value(QLatin1String("url"))).value_or(QString());
    m.m_width = json::optInt(json.value(QLatin1String("width")));
    m.m_height = json::optInt(json.value(QLatin1String("height")));
    m.m_caption = json::optText(json.value(QLatin1String("caption")));
    m.m_durationMs = json::optInt(json.value(QLatin1String("duration_ms")));
    const QJsonValue folder = json.value(QLatin1String("is_folder"));
    m.m_isFolder = folder.isBool() && folder.toBool();
    m.m_folderFileCount = json::optInt(json.value(QLatin1String("folder_files")));
    return m;
}

QJsonObject FileMetadata::toJson() const
{
    // Inserted in the record's field order; QJsonObject itself keeps keys sorted, and every reader
    // goes by key.
    QJsonObject o;
    o.insert(QLatin1String("file_name"), m_fileName);
    o.insert(QLatin1String("file_size"), m_fileSize);
    o.insert(QLatin1String("mime_type"), m_mimeType);
    o.insert(QLatin1String("url"), m_url);
    if (m_width)
        o.insert(QLatin1String("width"), *m_width);
    if (m_height)
        o.insert(QLatin1String("height"), *m_height);
    if (m_caption && !m_caption->isEmpty())
        o.insert(QLatin1String("caption"), *m_caption);
    if (m_durationMs)
        o.insert(QLatin1String("duration_ms"), *m_durationMs);
    if (m_isFolder)
        o.insert(QLatin1String("is_folder"), true);
    if (m_folderFileCount)
        o.insert(QLatin1String("folder_files"), *m_folderFileCount);
    return o;
}

FileMetadata FileMetadata::withWidth(std::optional<qint64> v) const
{
    FileMetadata c = *this;
    c.m_width = v;
    return c;
}

FileMetadata FileMetadata::withHeight(std::optional<qint64> v) const
{
    FileMetadata c = *this;
    c.m_height = v;
    return c;
}

FileMetadata FileMetadata::withCaption(std::optional<QString> v) const
{
    FileMetadata c = *this;
    c.m_caption = std::move(v);
    return c;
}

FileMetadata FileMetadata::withDurationMs(std::optional<qint64> v) const
{
    FileMetadata c = *this;
    c.m_durationMs = v;
    return c;
}

FileMetadata FileMetadata::withIsFolder(bool v) const
{
    FileMetadata c = *this;
    c.m_isFolder = v;
    return c;
}

FileMetadata FileMetadata::withFolderFileCount(std::optional<qint64> v) const
{
    FileMetadata c = *this;
    c.m_folderFileCount = v;
    return c;
}

} // namespace kv
