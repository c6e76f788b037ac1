#include "encoded_image.h"
#include "loopback_file_server.h"
#include "services/images/network_image_cache.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray png()
{
    return test::encodedImage(4, 3);
}

// One GET through a fresh access manager of the cache (as each loader thread of the views has).
QByteArray get(const QUrl &url, int *status = nullptr)
{
    std::unique_ptr<QNetworkAccessManager> nam(NetworkImageCache::newAccessManager(nullptr));
    QNetworkReply *reply = nam->get(QNetworkRequest(url));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !done.wait(5000))
        return {};
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

class TestNetworkImageCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<test::LoopbackFileServer> m_server;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<test::LoopbackFileServer>();
        QVERIFY(m_server->listen());
        NetworkImageCache::Options o;
        o.directory = m_dir.filePath(u"images-%1-%2"_s.arg(QLatin1String(QTest::currentTestFunction())).arg(QLatin1String(QTest::currentDataTag() ? QTest::currentDataTag() : "x")));
        o.immutablePrefix = m_server->url(u"/chat/"_s).toString();
        NetworkImageCache::configure(o);
    }

    // What the user just uploaded shows from the cache: the server is never asked for it.
    void anUploadedPictureIsServedWithoutDownloading()
    {
        const QUrl url = m_server->url(u"/chat/g1/1700000000000_pasted_0.png"_s);
        const QByteArray bytes = png();
        QVERIFY(NetworkImageCache::storeNow(url, bytes, u"image/png"_s));
        int status = 0;
        QCOMPARE(get(url, &status), bytes);
        QCOMPARE(status, 200);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void aSecondLoadReadsTheDiskForAttachmentsOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("requests");
        QTest::newRow("chat attachment") << u"/chat/g1/17_photo.png"_s << 1;
        QTest::newRow("avatar, no caching headers") << u"/avatars/u1.png"_s << 2;
    }

    void aSecondLoadReadsTheDiskForAttachmentsOnly()
    {
        QFETCH(QString, path);
        QFETCH(int, requests);
        const QByteArray bytes = png();
        m_server->serve(path, {200, bytes});
        const QUrl url = m_server->url(path);
        QCOMPARE(get(url), bytes);
        QCOMPARE(get(url), bytes);
        QCOMPARE(m_server->requestCount(), requests);
    }

    // A picture asked for before it was there is asked again later, never answered from a stored failure.
    void aMissingPictureIsNotRemembered()
    {
        const QString path = u"/chat/g1/18_late.png"_s;
        m_server->serve(path, {404, "not found"});
        int status = 0;
        get(m_server->url(path), &status);
        QCOMPARE(status, 404);
        const QByteArray bytes = png();
        m_server->serve(path, {200, bytes});
        QCOMPARE(get(m_server->url(path), &status), bytes);
        QCOMPARE(status, 200);
    }

    void nothingIsStoredForEmptyBytesOrABadAddress()
    {
        QVERIFY(!NetworkImageCache::storeNow(m_server->url(u"/chat/empty.png"_s), {}, u"image/png"_s));
        QVERIFY(!NetworkImageCache::storeNow(QUrl(), png(), u"image/png"_s));
    }
};

QTEST_GUILESS_MAIN(TestNetworkImageCache)
#include "tst_network_image_cache.moc"
