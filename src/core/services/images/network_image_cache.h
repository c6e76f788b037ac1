#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QObject;

namespace kv {

// The disk cache behind every picture the views load from the network: one folder shared by the
// engine's loaders (each loader thread has its own access manager over it). Chat attachments are
// stored under keys that are never reused, so once cached they are read from disk without asking
// the server again; other addresses (avatars) follow the server's caching rules.
class NetworkImageCache
{
public:
    struct Options
    {
        QString directory;          // empty: "<cache location>/images"
        qint64 maxBytes = 256ll * 1024 * 1024;
        QString immutablePrefix;    // addresses starting with it are served from the cache when there
    };

    static void configure(Options options);
    static QString directory();

    // An access manager over the cache, for one thread (the QML engine's factory makes its own
    // managers with it).
    static QNetworkAccessManager *newAccessManager(QObject *parent);

    // Stores bytes just uploaded under their public address, so the sender's own picture shows
    // without downloading it again. Runs off the calling thread; failures are logged. Await it before
    // the message goes out, or its picture may be asked for before it is there.
    static QFuture<void> storeUploaded(const QUrl &url, QByteArray bytes, QString mimeType);
    // The same, on the calling thread; false when it could not be written.
    static bool storeNow(const QUrl &url, const QByteArray &bytes, const QString &mimeType);
};

} // namespace kv
