#include "await_task.h"
#include "canned_http_server.h"
#include "s3_verifier.h"
#include "test_env.h"

#include "config/deployment.h"
#include "services/uploads/api_service.h"
#include "services/uploads/ascii_file_name.h"
#include "services/uploads/s3_service.h"
#include "services/uploads/sigv4.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using kv::test::CannedHttpServer;

using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {
const QString kAccessKey = QStringLiteral("AKIDTESTSTORE0000001");
const QString kSecretKey = QStringLiteral("test-secret-key-of-forty-characters-0000");
const QString kRegion = QStringLiteral("ap-southeast-1");
const QString kBucket = QStringLiteral("kv-files");
} // namespace

class TestS3Service : public QObject
{
    Q_OBJECT

private:
    FakeClock *m_clock = nullptr;
    CannedHttpServer *m_server = nullptr;
    int m_status = 200;
    QList<QString> m_verdicts; // what the store said of each request's signature
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void init()
    {
        m_clock = new FakeClock(QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC));
        setClock(m_clock);
        m_server = new CannedHttpServer;
        QVERIFY(m_server->listen());
        m_status = 200;
        m_verdicts.clear();
        m_server->setHandler([this](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            const QString verdict = kv::test::verifyS3Request(r, kAccessKey, kSecretKey, kRegion);
            m_verdicts << verdict;
            if (!verdict.isEmpty())
                return CannedHttpServer::Reply{403, "<Error><Code>SignatureDoesNotMatch</Code></Error>", {}};
            CannedHttpServer::Reply reply{m_status, {}, {}};
            if (m_status >= 300 && m_status < 400)
                reply.headers.append({"Location", m_server->baseUrl().toEncoded() + "/elsewhere"});
            return reply;
        });
        Deployment d;
        // The store sits under a path prefix, as behind a gateway.
        d.objectStoreEndpoint = m_server->baseUrl().toString() + QStringLiteral("/s3");
        d.objectStoreBucket = kBucket;
        d.objectStoreRegion = kRegion;
        d.objectStoreAccessKey = kAccessKey;
        d.objectStoreSecretKey = kSecretKey;
        d.objectStorePublicBaseUrl = QStringLiteral("https://files.example.vn/kv-files/");
        setDeploymentForTesting(d);
    }

    void cleanup()
    {
        delete m_server;
        setClock(nullptr);
        delete m_clock;
    }

    void fileNamesAreReducedToAscii_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ascii");
        QTest::newRow("vietnamese") << QStringLiteral("Báo cáo tháng 5.pdf") << QStringLiteral("Bao_cao_thang_5.pdf");
        QTest::newRow("upper case") << QStringLiteral("ĐỀ ÁN.docx") << QStringLiteral("DE_AN.docx");
        QTest::newRow("every vowel family") << QStringLiteral("ắềịộựỹđ") << QStringLiteral("aeiouyd");
        QTest::newRow("only other script") << QStringLiteral("文件") << QStringLiteral("file");
        QTest::newRow("other script, extension") << QStringLiteral("文件.png") << QStringLiteral("__.png");
        QTest::newRow("kept punctuation") << QStringLiteral("a-b_c.d") << QStringLiteral("a-b_c.d");
        QTest::newRow("path characters") << QStringLiteral("../x/y\\z") << QStringLiteral(".._x_y_z");
        QTest::newRow("combining mark") << QStringLiteral("a\u0301.txt") << QStringLiteral("a_.txt");
        QTest::newRow("empty") << QString() << QStringLiteral("file");
        QTest::newRow("underscores only") << QStringLiteral("_ _") << QStringLiteral("file");
    }
    void fileNamesAreReducedToAscii()
    {
        QFETCH(QString, name);
        QFETCH(QString, ascii);
        QCOMPARE(asciiFileName(name), ascii);
    }

    // The worked examples of the Signature Version 4 documentation for S3 (header-based auth,
    // single-chunk payload), with the documentation's example credentials.
    void signatureMatchesPublishedExamples_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("GET Object")
            << QByteArray("GET") << QStringLiteral("/test.txt")
            << Headers{{"Host", "examplebucket.s3.amazonaws.com"},
                                                    {"Range", "bytes=0-9"}}
            << QByteArray() << QByteArray("f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
        QTest::newRow("PUT Object")
            << QByteArray("PUT") << QStringLiteral("/test$file.text")
            << Headers{{"Host", "examplebucket.s3.amazonaws.com"},
                                                    {"Date", "Fri, 24 May 2013 00:00:00 GMT"},
                                                    {"x-amz-storage-class", "REDUCED_REDUNDANCY"}}
            << QByteArray("Welcome to Amazon S3.")
            << QByteArray("98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd");
    }
    void signatureMatchesPublishedExamples()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, signature);
        const QByteArray date = sigv4::amzDate(QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC));
        QCOMPARE(date, QByteArray("20130524T000000Z"));
        sigv4::Request r;
        r.method = method;
        r.canonicalUri = sigv4::encodePath(path);
        r.payloadHash = sigv4::sha256Hex(payload);
        r.headers = headers;
        r.headers.append({"x-amz-content-sha256", r.payloadHash});
        r.headers.append({"x-amz-date", date});
        const sigv4::Signature s = sigv4::sign(
            r, {QStringLiteral("AKIAIOSFODNN7EXAMPLE"), QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"),
                QStringLiteral("us-east-1")},
            date);
        QCOMPARE(s.signature, signature);
        QVERIFY(s.authorization.startsWith(
            "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, SignedHeaders="));
    }

    // The Signature Version 4 test suite's "get-header-value-trim": header values are trimmed and
    // their runs of spaces collapsed before signing, quotes or not.
    void headerValueSpacesAreCollapsedAsTheTestSuiteSays()
    {
        sigv4::Request r;
        r.method = "GET";
        r.canonicalUri = "/";
        r.headers = {{"Host", "example.amazonaws.com"},
                     {"My-Header1", " value1"},
                     {"My-Header2", " \"a   b   c\""},
                     {"X-Amz-Date", "20150830T123600Z"}};
        r.payloadHash = sigv4::sha256Hex({});
        const sigv4::Signature s = sigv4::sign(
            r, {QStringLiteral("AKIDEXAMPLE"), QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
                QStringLiteral("us-east-1"), QStringLiteral("service")},
            "20150830T123600Z");
        QCOMPARE(s.canonicalRequest, QByteArray("GET\n/\n\nhost:example.amazonaws.com\nmy-header1:value1\n"
                                                "my-header2:\"a b c\"\nx-amz-date:20150830T123600Z\n\n"
                                                "host;my-header1;my-header2;x-amz-date\n"
                                                "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(s.stringToSign.split('\n').last(),
                 QByteArray("a726db9b0df21c14f559d0a978e563112acb1b9e05476f0a6a1c7d68f28605c7"));
        QCOMPARE(s.signature, QByteArray("acc3ed3afb60bb290fc8d2dd0098b9911fcaa05412b367055dee359757a9c736"));
    }

    // Two uploads of one name into one folder in the same millisecond get keys of their own, in the
    // same readable form.
    void sameNameInTheSameMillisecondGetsSeparateKeys()
    {
        auto first = S3Service::instance()->upload(QByteArray("one"), QStringLiteral("Ảnh.png"), QStringLiteral("chat/g-2"),
                                                   QStringLiteral("image/png"));
        auto second = S3Service::instance()->upload(QByteArray("two"), QStringLiteral("Ảnh.png"), QStringLiteral("chat/g-2"),
                                                    QStringLiteral("image/png"));
        const auto a = kv::test::awaitTask(std::move(first));
        const auto b = kv::test::awaitTask(std::move(second));
        QVERIFY(a && a->ok() && b && b->ok());
        QVERIFY(a->value().url() != b->value().url());
        const QRegularExpression form(QStringLiteral("^https://files\\.example\\.vn/kv-files/chat/g-2/\\d{13}_Anh\\.png$"));
        QVERIFY2(form.match(a->value().url()).hasMatch(), qPrintable(a->value().url()));
        QVERIFY2(form.match(b->value().url()).hasMatch(), qPrintable(b->value().url()));
        QCOMPARE(m_server->requests().size(), 2);
        QVERIFY(m_server->requests().at(0).target != m_server->requests().at(1).target);
    }

    void uploadedFileIsSignedStreamedAndDescribed()
    {
        QByteArray content;
        for (int i = 0; i < 300'000; ++i)
            content += char('a' + i % 26);
        const QString path = writeFile(QStringLiteral("upload.bin"), content);
        QVERIFY(!path.isEmpty());

        QList<double> progress;
        const auto r = kv::test::awaitTask(S3Service::instance()->uploadFile(
            path, QStringLiteral("Báo cáo tháng 5.pdf"), QStringLiteral("chat/g-1"), QStringLiteral("application/pdf"),
            [&progress](double f) { progress << f; }));
        QVERIFY(r.has_value());
        if (!r->ok())
            QFAIL(qPrintable(r->error().message));
        QCOMPARE(m_verdicts, QList<QString>({QString()}));

        const QString key = QStringLiteral("chat/g-1/%1_Bao_cao_thang_5.pdf").arg(m_clock->nowMs());
        const CannedHttpServer::Request &req = m_server->requests().at(0);
        QCOMPARE(req.method, QByteArray("PUT"));
        QCOMPARE(req.target, QByteArray("/s3/kv-files/") + key.toLatin1());
        QCOMPARE(req.body, content);
        QCOMPARE(req.headers.value("content-length"), QByteArray::number(content.size()));
        QCOMPARE(req.headers.value("content-type"), QByteArray("application/pdf"));
        QCOMPARE(req.headers.value("x-amz-date"), QByteArray("20250305T080000Z"));

        const FileMetadata &m = r->value();
        QCOMPARE(m.fileName(), QStringLiteral("Báo cáo tháng 5.pdf"));
        QCOMPARE(m.fileSize(), content.size());
        QCOMPARE(m.mimeType(), QStringLiteral("application/pdf"));
        QCOMPARE(m.url(), QStringLiteral("https://files.example.vn/kv-files/") + key);
        QVERIFY(!m.isFolder() && !m.width() && !m.caption());

        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    }

    void onlyTwoHundredsAreSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("301 redirect is not followed") << 301 << false;
        QTest::newRow("399") << 399 << false;
        QTest::newRow("403") << 403 << false;
        QTest::newRow("500") << 500 << false;
    }
    void onlyTwoHundredsAreSuccess()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        m_status = status;
        const auto r = kv::test::awaitTask(S3Service::instance()->upload(
            QByteArray("hello"), QStringLiteral("a.txt"), QStringLiteral("task_attachments"), QStringLiteral("text/plain")));
        QVERIFY(r.has_value());
        QCOMPARE(r->ok(), ok);
        QCOMPARE(m_server->requests().size(), 1); // a redirect is not followed
        if (!ok)
            QCOMPARE(r->error().httpStatus, status);
    }

    void wrongSecretIsRefused()
    {
        Deployment d = deployment();
        d.objectStoreSecretKey = QStringLiteral("another-secret-key-of-forty-characters-0");
        setDeploymentForTesting(d);
        const auto r = kv::test::awaitTask(S3Service::instance()->upload(
            QByteArray("x"), QStringLiteral("a.txt"), QStringLiteral("group_avatars"), QStringLiteral("text/plain")));
        QVERIFY(r.has_value() && !r->ok());
        QCOMPARE(r->error().httpStatus, 403);
        QCOMPARE(m_verdicts, QList<QString>({QStringLiteral("SignatureDoesNotMatch")}));
    }

    void unreadableFileFailsWithoutARequest()
    {
        const auto r = kv::test::awaitTask(S3Service::instance()->uploadFile(
            m_dir.filePath(QStringLiteral("missing.bin")), QStringLiteral("missing.bin"), QStringLiteral("task_attachments"),
            QStringLiteral("application/octet-stream")));
        QVERIFY(r.has_value() && !r->ok());
        QCOMPARE(m_server->requests().size(), 0);
    }

    void chatUploadsGoUnderChatFolder()
    {
        const auto r = kv::test::awaitTask(ApiService::instance()->uploadChatFile(
            QByteArray("png"), QStringLiteral("ảnh đại diện.png"), QStringLiteral("avatars"), QStringLiteral("image/png")));
        QVERIFY(r.has_value());
        if (!r->ok())
            QFAIL(qPrintable(r->error().message));
        const QString key = QStringLiteral("chat/avatars/%1_anh_dai_dien.png").arg(m_clock->nowMs());
        QCOMPARE(m_server->requests().at(0).target, QByteArray("/s3/kv-files/") + key.toLatin1());
        QCOMPARE(r->value().url(), QStringLiteral("https://files.example.vn/kv-files/") + key);
    }
};

QTEST_GUILESS_MAIN(TestS3Service)
#include "tst_s3_service.moc"
