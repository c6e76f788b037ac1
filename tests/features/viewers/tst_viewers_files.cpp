/*
 * Checks what the viewers write to disk: pictures saved into an album folder and videos downloaded
 * from a small local HTTP server. Each test that writes files works in a temporary folder of its
 * own, and then compares the message given to the user with the files really there. Saves through
 * the viewer states finish later, so those tests wait for the reported signal before looking. The
 * server's routes are set once before the tests and its request counts run on through all of them.
 */
#include "features/media/actions/media_fetch.h"
#include "features/viewers/gallery/album.h"
#include "features/viewers/gallery/image_viewer_state.h"
#include "features/viewers/video/video_download.h"
#include "features/viewers/video/video_player_state.h"
#include "../media/media_http_server.h"
#include "test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Makes a real encoded picture, because the album refuses bytes that are not one. The buffer
// writes straight into the returned array.
QByteArray png()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A file that cannot be opened reads as empty, so a missing file fails the caller's comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestViewersFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        media_fetch::setLoopbackHttpAllowed(true);
        m_server.route(u"/clip.mp4"_s, {200, "new video bytes"});
        // The 404 answer has a body, so a download that ignored the status would leave a file
        // behind.
        m_server.route(u"/missing.mp4"_s, {404, "no"});
    }

    void editedSavesNeverReplaceEachOther()
    {
        QTemporaryDir dir;
        // Only the path is made up here; the folder does not exist yet and the first save has to
        // create it.
        const QString folder = dir.filePath(u"Kestrovane"_s);
        ImageViewerOps ops;
        ops.albumFolder = folder;
        ImageViewerState viewer(ops);
        QSignalSpy reports(&viewer, &ImageViewerState::reported);
        // Both saves start before either report is awaited, so the second must find a free name
        // even when it follows at once.
        viewer.saveEdited(png());
        viewer.saveEdited(png());
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(reports.at(1).at(0).toString(), u"Đã lưu ảnh vào máy"_s);
        // Sorted by name, "image (1).png" comes first because a space sorts before a dot.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{u"image (1).png"_s, u"image.png"_s}));
    }

    void albumFailuresReportTheirKind_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("report");
        const QString denied = u"Không lưu được ảnh: Permission to access the gallery is denied."_s;
        QTest::newRow("read-only album") << true << false << png() << denied;
        QTest::newRow("album cannot be made") << false << true << png() << denied;
        QTest::newRow("not a picture") << false << false << QByteArray("plain text")
                                       << u"Không lưu được ảnh: Unsupported file formats."_s;
    }
    void albumFailuresReportTheirKind()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, blocked);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, report);
        QTemporaryDir dir;
        // Blocked: a file stands where the album's parent folder would be.
        QFile blocker(dir.filePath(u"Pictures"_s));
        if (blocked) {
            // Opening for writing creates the file. With a plain file named Pictures, no folder
            // can be made beneath it.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        const QString folder = blocked ? dir.filePath(u"Pictures/Kestrovane"_s) : dir.filePath(u"Kestrovane"_s);
        if (!blocked)
            QVERIFY(QDir().mkpath(folder));
        // Without the write right the folder can still be listed, but no file can be created in
        // it.
        if (readOnly)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const album::SaveOutcome outcome = album::save(folder, u"image.png"_s, bytes);
        // The rights are given back before any check can leave the function, so that the temporary
        // folder can be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A user such as root writes in spite of the permissions; the row would then prove
        // nothing.
        if (readOnly && outcome.ok)
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(album::report(outcome), report);
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }

    void downloadNamesComeFromTheFileNameAlone_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"clip.mp4"_s << u"clip.mp4"_s;
        QTest::newRow("with folders") << u"../../etc/clip.mp4"_s << u"clip.mp4"_s;
        QTest::newRow("empty") << QString() << u"media_42.mp4"_s;
        QTest::newRow("dots") << u".."_s << u"media_42.mp4"_s;
    }
    // The second argument ends up in the fallback name: with 42, an empty name or ".." gives
    // "media_42.mp4", while a path keeps just its last part.
    void downloadNamesComeFromTheFileNameAlone()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QCOMPARE(video_download::targetName(fileName, 42), name);
    }

    void downloadKeepsAnExistingFileAndStartsOnce()
    {
        QTemporaryDir dir;
        QFile existing(dir.filePath(u"clip.mp4"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old video");
        existing.close();
        VideoPlayerState state;
        state.setDownloadsFolder(dir.path());
        state.setUrl(m_server.url(u"/clip.mp4"_s));
        state.setFileName(u"clip.mp4"_s);
        QSignalSpy reports(&state, &VideoPlayerState::reported);
        // Hits add up over the server's life, so the test compares the difference.
        const int before = m_server.hits(u"/clip.mp4"_s);
        state.save();
        // Called while the first download is still running, it must be dropped: one request, one
        // report and one new file.
        state.save();
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(m_server.hits(u"/clip.mp4"_s) - before, 1);
        const QString saved = dir.filePath(u"clip (1).mp4"_s);
        QCOMPARE(reports.at(0).at(0).toString(), u"Đã lưu: "_s + saved);
        QCOMPARE(readAll(saved), QByteArray("new video bytes"));
        QCOMPARE(readAll(dir.filePath(u"clip.mp4"_s)), QByteArray("old video"));
        QVERIFY(!state.saving());
    }

    // Rows may use the server's address because the test data is built after initTestCase().
    void downloadFailuresLeaveNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not found") << m_server.url(u"/missing.mp4"_s);
        QTest::newRow("local file") << u"file:///etc/hostname"_s;
    }
    void downloadFailuresLeaveNothing()
    {
        QFETCH(QString, url);
        QTemporaryDir dir;
        VideoPlayerState state;
        state.setDownloadsFolder(dir.path());
        state.setUrl(url);
        state.setFileName(u"clip.mp4"_s);
        QSignalSpy reports(&state, &VideoPlayerState::reported);
        state.save();
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), u"Không lưu được video"_s);
        // Counts files of any name, so a partly written download would be noticed as well.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

private:
    MediaHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestViewersFiles)
#include "tst_viewers_files.moc"
