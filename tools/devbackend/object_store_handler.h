#pragma once

#include "http_server.h"
#include "http_types.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

namespace kv::devbackend {

// Where the S3-compatible store sits and the keys it accepts, from the deployment's [object_store].
struct ObjectStoreSettings
{
    QString endpointPath;   // path of `endpoint` ("/s3"; empty at the root)
    QString bucket;
    QString region;
    QString accessKey;      // secret: never logged
    QString secretKey;      // secret: never logged
    QString publicPath;     // path of `public_base_url` ("/s3/<bucket>")
};

// The S3-compatible object store, in memory: path-style PUT "<endpoint path>/<bucket>/<key>" signed with AWS
// Signature Version 4 (header form), and unsigned GET/HEAD of the stored object under the public base path.
// A refused request gets 403 with S3's XML error body.
class ObjectStoreHandler
{
public:
    explicit ObjectStoreHandler(ObjectStoreSettings settings) : m_settings(std::move(settings)) {}

    void clear() { m_objects.clear(); }
    // Empties the store, then puts the seed's objects: key within the bucket → {content_type, base64}.
    void load(const QJsonObject &seed);
    // The largest object, the client's upload cap (100 MiB).
    static constexpr qint64 kMaxObjectBytes = 100 * 1024 * 1024;

    // Whether the request's path belongs to the store (checked before the project key).
    bool owns(const HttpRequest &request) const;
    // An upload's head: its signature is checked against the payload hash it declares before a byte of the
    // body is read, and a body over kMaxObjectBytes is refused.
    Admission admit(const HttpRequest &head) const;
    HttpReply handle(const HttpRequest &request);

private:
    struct Object
    {
        QByteArray data;
        QByteArray contentType;
        QByteArray etag;
    };
    QString bucketPrefix() const { return m_settings.endpointPath + QLatin1Char('/') + m_settings.bucket + QLatin1Char('/'); }
    QString publicPrefix() const { return m_settings.publicPath + QLatin1Char('/'); }
    HttpReply put(const HttpRequest &request, const QString &key);
    // The S3 error refusing a signed request, or none; `bodyHash` is the SHA-256 the body is taken to have.
    std::optional<HttpReply> signatureRefusal(const HttpRequest &request, const QByteArray &bodyHash) const;
    HttpReply get(const HttpRequest &request, const QString &key) const;

    ObjectStoreSettings m_settings;
    QHash<QString, Object> m_objects; // by key within the bucket
};

} // namespace kv::devbackend
