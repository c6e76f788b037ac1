// The libmpv player item on a real video file, in an offscreen window: the first frame is drawn, the end
// is reported, and playing again after the end starts from the beginning.
#include "mpv_video_item.h"
#include "services/media/mpv_library.h"
#include "services/media/video_tuning.h"
#include "test_env.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestMpvVideoItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        setLocalVideoSourcesAllowedForTesting(true);
        if (!mpvLibrary())
            QSKIP("libmpv cannot be loaded here");
    }

    void playsToTheEndAndReplaysFromTheStart()
    {
        QQuickWindow window;
        window.resize(320, 240);
        auto *surface = new MpvVideoSurface(window.contentItem());
        surface->setSize(QSizeF(320, 240));
        window.show();
        surface->setSource(QUrl::fromLocalFile(QStringLiteral(KV_SOURCE_DIR "/tests/core/media/data/orange_320x240.mp4")).toString());
        MediaPlayer *player = surface->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->firstFrameDrawn(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 1000, 5000);
        const QImage grab = window.grabWindow();
        test::saveArtifact(grab, u"mpv_first_frame.png"_s);
        const QColor mid = grab.pixelColor(grab.width() / 2, grab.height() / 2);
        QVERIFY2(qAbs(mid.red() - 0xcc) < 40 && qAbs(mid.green() - 0x66) < 40 && qAbs(mid.blue() - 0x33) < 40,
                 qPrintable(mid.name()));

        QTRY_VERIFY_WITH_TIMEOUT(player->completed(), 15000);
        QVERIFY(!player->playing());
        player->togglePlay(); // at the end: from the start again
        QTRY_VERIFY_WITH_TIMEOUT(!player->completed() && player->position() < 800, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player->completed(), 15000);

        bool done = false;
        bool ok = false;
        const QStringList seek = {u"seek"_s, u"0.500"_s, u"absolute+keyframes"_s};
        [](MediaPlayer *p, QStringList args, bool &done, bool &ok) -> QCoro::Task<> {
            ok = co_await p->command(args);
            done = true;
        }(player, seek, done, ok);
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QVERIFY(ok);
    }
};

QTEST_MAIN(TestMpvVideoItem)
#include "tst_mpv_video_item.moc"
