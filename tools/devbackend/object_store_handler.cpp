/*
 * Keeps objects in memory by key and serves them over HTTP in the manner of S3, with XML error
 * bodies. An upload passes two checks: admit() judges it by its head alone, before the body is
 * read, and put() repeats the signature check with the hash of the bytes that came. Reads under
 * the bucket path and under the public path reach the same objects. load() replaces the whole
 * content with seeded objects.
 */
#include "object_store_handler.h"

#include "services/uploads/sigv4.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace kv::devbackend {

namespace {

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// S3's error body: <Error><Code/><Message/><Resource/><RequestId/></Error>.
HttpReply s3Error(int status, const QByteArray &code, const QString &message, const QString &resource)
{
    // Padded to 16 hex digits, so a small number such as 0x1A2B becomes 0000000000001A2B. The
    // header and the body of the reply carry the same id.
    const QByteArray requestId =
        QByteArray::number(QRandomGenerator::global()->generate64(), 16).toUpper().rightJustified(16, '0');
    HttpReply r;
    r.status = status;
    r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml")});
    r.headers.append({QByteArrayLiteral("x-amz-request-id"), requestId});
    r.body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>") + code
             + QByteArrayLiteral("</Code><Message>") + xmlEscaped(message).toUtf8()
             + QByteArrayLiteral("</Message><Resource>") + xmlEscaped(resource).toUtf8()
             + QByteArrayLiteral("</Resource><RequestId>") + requestId + QByteArrayLiteral("</RequestId></Error>");
    return r;
}

// The codes tested here may come from the signature check; a code without a text of its own, like
// AccessDenied itself, gets the last line.
QString messageFor(const QByteArray &code)
{
    if (code == "InvalidAccessKeyId")
        return QStringLiteral("The AWS Access Key Id you provided does not exist in our records.");
    if (code == "SignatureDoesNotMatch")
        return QStringLiteral("The request signature we calculated does not match the signature you provided. "
                              "Check your key and signing method.");
    if (code == "XAmzContentSHA256Mismatch")
        return QStringLiteral("The provided 'x-amz-content-sha256' header does not match what was computed.");
    if (code == "RequestTimeTooSkewed")
        return QStringLiteral("The difference between the request time and the current time is too large.");
    if (code == "AuthorizationHeaderMalformed")
        return QStringLiteral("The authorization header is malformed.");
    return QStringLiteral("Access Denied");
}

} // namespace

bool ObjectStoreHandler::owns(const HttpRequest &request) const
{
    return request.path.startsWith(bucketPrefix())
           || (!m_settings.publicPath.isEmpty() && request.path.startsWith(publicPrefix()));
}

// Expects a request that owns() has accepted, as the last read branch relies on it.
HttpReply ObjectStoreHandler::handle(const HttpRequest &request)
{
    const bool read = request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD");
    if (request.method == QLatin1String("PUT") && request.path.startsWith(bucketPrefix()))
        return put(request, request.path.mid(bucketPrefix().size()));
    if (read && !m_settings.publicPath.isEmpty() && request.path.startsWith(publicPrefix()))
        return get(request, request.path.mid(publicPrefix().size()));
    // No prefix test is needed here: an owned path that is not under the public prefix must be
    // under the bucket prefix, so cutting that length leaves the key.
    if (read)
        return get(request, request.path.mid(bucketPrefix().size()));
    // Reached by other methods, and by a PUT under the public path, which is for reading only.
    return s3Error(405, "MethodNotAllowed", QStringLiteral("The specified method is not allowed against this resource."),
                   request.path);
}

// An empty result means the signature was accepted. The caller chooses the body hash: admit()
// passes the one the client declared, put() the one computed from the received body.
std::optional<HttpReply> ObjectStoreHandler::signatureRefusal(const HttpRequest &request, const QByteArray &bodyHash) const
{
    // A store without keys in its settings accepts no upload.
    if (m_settings.accessKey.isEmpty() || m_settings.secretKey.isEmpty())
        return s3Error(403, "AccessDenied", messageFor("AccessDenied"), request.path);
    kv::sigv4::Received received;
    // Fixed, since both callers get here only for a PUT.
    received.method = "PUT";
    // S3 signs the URI-encoded form of the decoded path, whatever escaping the request line used.
    received.canonicalUri = kv::sigv4::encodePath(request.path);
    received.canonicalQuery = request.rawQuery;
    received.headers = request.headers;
    received.bodyHash = bodyHash;
    const kv::sigv4::Verdict verdict =
        kv::sigv4::verify(received, kv::sigv4::Credentials{m_settings.accessKey, m_settings.secretKey, m_settings.region},
                          QDateTime::currentDateTimeUtc());
    if (!verdict.ok())
        return s3Error(403, verdict.code, messageFor(verdict.code), request.path);
    return std::nullopt;
}

// The refusal stays empty when the body may be read. The reply for a body over the limit is
// prepared here as well, because it names the path of the request.
Admission ObjectStoreHandler::admit(const HttpRequest &head) const
{
    Admission admission;
    admission.maxBody = kMaxObjectBytes;
    admission.tooLarge = s3Error(400, "EntityTooLarge", QStringLiteral("Your proposed upload exceeds the maximum allowed size"),
                                 head.path);
    // No refusal is set for these requests; handle() gives them their answer.
    if (head.method != QLatin1String("PUT") || !head.path.startsWith(bucketPrefix())) {
        admission.maxBody = 0; // reads carry no body
        return admission;
    }
    // A path equal to the prefix has nothing left for a key. put() makes the same test on the key
    // it is given.
    if (head.path.size() == bucketPrefix().size())
        admission.refusal = s3Error(400, "InvalidRequest", QStringLiteral("An object key is required."), head.path);
    else // the body's hash is checked once it is read
        admission.refusal = signatureRefusal(head, head.header("x-amz-content-sha256"));
    return admission;
}

HttpReply ObjectStoreHandler::put(const HttpRequest &request, const QString &key)
{
    if (key.isEmpty())
        return s3Error(400, "InvalidRequest", QStringLiteral("An object key is required."), request.path);
    if (std::optional<HttpReply> refused = signatureRefusal(request, kv::sigv4::sha256Hex(request.body)))
        return *refused;

    Object object;
    object.data = request.body;
    object.contentType = request.header("content-type");
    if (object.contentType.isEmpty())
        object.contentType = QByteArrayLiteral("binary/octet-stream");
    // The ETag is the MD5 of the data in hex, and the double quotes are part of its value, as HTTP
    // requires. load() builds it the same way, so equal bytes have equal tags however they
    // arrived.
    object.etag = '"' + QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex() + '"';
    // A second upload to the same key replaces the first, content type included.
    m_objects.insert(key, object);
    HttpReply r = HttpReply::empty(200);
    r.headers.append({QByteArrayLiteral("ETag"), object.etag});
    return r;
}

HttpReply ObjectStoreHandler::get(const HttpRequest &request, const QString &key) const
{
    const auto it = m_objects.constFind(key);
    if (key.isEmpty() || it == m_objects.cend())
        return s3Error(404, "NoSuchKey", QStringLiteral("The specified key does not exist."), request.path);
    HttpReply r;
    r.headers.append({QByteArrayLiteral("Content-Type"), it->contentType});
    r.headers.append({QByteArrayLiteral("ETag"), it->etag});
    r.body = it->data;
    return r;
}

// Works in two passes, because an entry may name a source that comes later in the seed: the first
// stores every entry, the second fills in the copies.
void ObjectStoreHandler::load(const QJsonObject &seed)
{
    // Earlier uploads go too, so that only seeded objects remain.
    m_objects.clear();
    // An entry may take the bytes of another ("same_as": its key) instead of carrying them again.
    QHash<QString, QString> copies;
    for (auto it = seed.begin(); it != seed.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Object object;
        // An entry without "base64" gets empty data here, which is what a copy holds until the
        // second pass.
        object.data = QByteArray::fromBase64(o.value(QStringLiteral("base64")).toString().toLatin1());
        object.contentType = o.value(QStringLiteral("content_type")).toString(QStringLiteral("application/octet-stream")).toUtf8();
        object.etag = '"' + QCryptographicHash::hash(object.data, QCryptographicHash::Md5).toHex() + '"';
        m_objects.insert(it.key(), object);
        if (o.contains(QStringLiteral("same_as")))
            copies.insert(it.key(), o.value(QStringLiteral("same_as")).toString());
    }
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        const auto source = m_objects.constFind(it.value());
        // A source that is itself a copy is refused, since the hash gives no fixed order: with a
        // from b and b from c, a could be filled before b has its bytes. This also catches an
        // entry that names itself.
        if (source == m_objects.cend() || copies.contains(it.value())) {
            qWarning("devbackend: seeded object %s copies %s, which has no bytes of its own", qPrintable(it.key()),
                     qPrintable(it.value()));
            // The entry stays in the store with whatever its own "base64" gave.
            continue;
        }
        // The key was stored in the first pass, so this finds the entry and adds none. Only data
        // and ETag are taken over; the copy keeps its own content type.
        Object &copy = m_objects[it.key()];
        copy.data = source->data;
        copy.etag = source->etag;
    }
}

} // namespace kv::devbackend
