#pragma once

#include "models/file_metadata.h"
#include "utils/result.h"

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QIODevice;

namespace kv {

// Uploads shared files to the bucket of the S3-compatible object store (endpoint, bucket, region and
// keys from the deployment; never logged or shown), signed with AWS Signature Version 4, and answers
// the FileMetadata under which the file is then read through the bucket's public URL.
//
// Only a 2xx answer is success. The payload is hashed in a first pass and then streamed, so a file
// is never held whole in memory.
class S3Service final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kConnectTimeoutMs = 30'000;
    static constexpr qint64 kSendTimeoutMs = 1'800'000;
    static constexpr qint64 kReceiveTimeoutMs = 300'000;

    // Receives the fraction sent, from 0 to 1.
    using Progress = std::function<void(double)>;

    static S3Service *instance();

    // Uploads the file at filePath under folder as fileName. The metadata keeps fileName as given
    // (only the key uses its ASCII form), the size of the file and contentType.
    QCoro::Task<Result<FileMetadata>> uploadFile(QString filePath, QString fileName, QString folder,
                                                 QString contentType, Progress onProgress = {});
    // The same for bytes already in memory (pasted images, recorded clips).
    QCoro::Task<Result<FileMetadata>> upload(QByteArray bytes, QString fileName, QString folder,
                                             QString contentType, Progress onProgress = {});

    // folder + "/" + milliseconds + "_" + ASCII file name.
    static QString objectKey(const QString &folder, const QString &fileName, qint64 epochMs);

private:
    explicit S3Service(QObject *parent = nullptr);
    // The milliseconds of a new key: now, or one past the last stamp given to the same folder and
    // name when that is not earlier, so that two uploads of one name never share a key.
    qint64 uniqueStamp(const QString &folder, const QString &fileName);
    QCoro::Task<Result<FileMetadata>> put(QIODevice *body, qint64 size, QByteArray payloadHash, QString fileName,
                                          QString folder, QString contentType, Progress onProgress);

    QNetworkAccessManager m_nam;
    QHash<QString, qint64> m_lastStamps; // by key without its stamp; only stamps from now on
};

} // namespace kv
