#include "models/file_metadata.h"

#include <QJsonDocument>
#include <QtTest>

using kv::FileMetadata;

namespace {
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestFileMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingFieldsTakeTheirDefaults()
    {
        const FileMetadata m = FileMetadata::fromJson(QJsonObject());
        QCOMPARE(m.fileName(), QStringLiteral("file"));
        QCOMPARE(m.fileSize(), 0);
        QCOMPARE(m.mimeType(), QStringLiteral("application/octet-stream"));
        QCOMPARE(m.url(), QString());
        QVERIFY(!m.width() && !m.height() && !m.caption() && !m.durationMs() && !m.folderFileCount());
        QVERIFY(!m.isFolder());
        // Null reads like missing.
        QCOMPARE(FileMetadata::fromJson(parse(R"({"file_name":null,"url":null})")), m);
    }

    void mistypedValuesAreReadLeniently()
    {
        const FileMetadata m = FileMetadata::fromJson(
            parse(R"({"file_size":1.9,"width":"640","height":480.7,"is_folder":"true","folder_files":-2.5})"));
        QCOMPARE(m.fileSize(), 1);
        QVERIFY(!m.width());
        QCOMPARE(m.height(), std::optional<qint64>(480));
        QVERIFY(!m.isFolder());
        QCOMPARE(m.folderFileCount(), std::optional<qint64>(-2));
        QVERIFY(FileMetadata::fromJson(parse(R"({"is_folder":true})")).isFolder());
    }

    void plainFileWritesOnlyTheFourBasicKeys()
    {
        const FileMetadata m(QStringLiteral("Báo cáo.pdf"), 12, QStringLiteral("application/pdf"),
                             QStringLiteral("https://cdn.example/b/k"));
        QCOMPARE(m.toJson().keys(),
                 QStringList({QStringLiteral("file_name"), QStringLiteral("file_size"), QStringLiteral("mime_type"),
                              QStringLiteral("url")}));
        // An empty caption and a false folder flag are not written either.
        QCOMPARE(m.withCaption(QString()).withIsFolder(false).toJson(), m.toJson());
    }

    void fullRecordRoundTrips()
    {
        const FileMetadata m = FileMetadata(QStringLiteral("ảnh.png"), 2048, QStringLiteral("image/png"),
                                            QStringLiteral("https://cdn.example/b/chat/g/1_anh.png"))
                                   .withWidth(640)
                                   .withHeight(480)
                                   .withCaption(QStringLiteral("Chú thích"))
                                   .withDurationMs(1500)
                                   .withIsFolder(true)
                                   .withFolderFileCount(7);
        const QJsonObject json = m.toJson();
        QCOMPARE(json.value(QStringLiteral("is_folder")), QJsonValue(true));
        QCOMPARE(json.value(QStringLiteral("folder_files")), QJsonValue(7));
        QCOMPARE(json.size(), 10);
        QCOMPARE(FileMetadata::fromJson(json), m);
        // Copies leave the uploaded file's identity alone.
        QCOMPARE(m.withWidth(std::nullopt).url(), m.url());
        QVERIFY(!m.withWidth(std::nullopt).toJson().contains(QStringLiteral("width")));
    }
};

QTEST_GUILESS_MAIN(TestFileMetadata)
#include "tst_file_metadata.moc"
