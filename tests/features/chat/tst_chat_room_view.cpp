// The chat room as a person sees it, offscreen against the local backend: a group, a DM and a
// notification channel, wide and narrow, light and dark, pushed and inside the split view. The grabs
// are kept as test artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/chat_pane.h"
#include "local_deployment.h"
#include "providers/theme_settings.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

namespace tst_chat_room_view {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s; // every simple message kind
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s;      // An and Bình
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s;

void collectTexts(QQuickItem *item, QStringList &out)
{
    if (!item->isVisible())
        return;
    const QString t = test::shownText(item);
    if (!t.isEmpty())
        out << t;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, out);
}

QStringList texts(QQuickItem *root)
{
    QStringList out;
    if (root)
        collectTexts(root, out);
    return out;
}

bool anyContains(const QStringList &list, const QString &part)
{
    for (const QString &s : list)
        if (s.contains(part))
            return true;
    return false;
}

int countNamed(QQuickItem *root, const QString &name)
{
    int n = root->objectName() == name && test::isShown(root) ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        n += countNamed(child, name);
    return n;
}

} // namespace

class TestChatRoomView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    void grab(QQuickWindow *w, const QString &file)
    {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(500);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    QQuickItem *find(QQuickWindow *w, const char *name) { return test::findItem(w->contentItem(), QString::fromLatin1(name)); }

private Q_SLOTS:
    void init()
    {
        // A part of the room whose component cannot be created warns once per row or layout pass.
        test::failOnQmlFaults();
    }

    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }

    void typesLoad()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport Kestrovane.Chat\nItem { ChatWallpaper {} ChatRoom {} }", QUrl(u"qrc:/probe.qml"_s));
        QVERIFY2(c.isReady(), qPrintable(c.errorString()));
    }

    void roomsLook()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        auto theme = container.read(themeModeProvider);
        AppRouter *router = container.read(routerProvider).get();

        // Narrow, pushed: back button, texts of every simple kind, dividers and reader avatars.
        w->resize(600, 900);
        router->push(u"/chat/"_s + kProject);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QCOMPARE(activeChatGroupId().value_or(QString()), kProject);
        QTRY_VERIFY(countNamed(w->contentItem(), u"messageRow"_s) >= 10);
        QTRY_VERIFY(test::isShown(find(w, "seenAvatars")));
        QVERIFY(test::isShown(find(w, "backButton")));
        QVERIFY(!test::isShown(find(w, "searchButton")));
        QQuickItem *page = find(w, "chatRoomPage");
        QTRY_COMPARE(find(w, "roomStatus")->property("text").toString(), u"7 thành viên"_s);
        QCOMPARE(find(w, "roomTitle")->property("text").toString(), u"Dự án Kestrovane"_s);
        const QStringList shownTexts = texts(page);
        for (const QString &t : {u"Mọi người xem giúp mình kế hoạch tuần này nhé."_s, u"Thông báo khẩn cấp"_s,
                                 u"Tin nhắn đã được thu hồi"_s, u"+1"_s})
            QVERIFY2(shownTexts.contains(t), qPrintable(t + u" in "_s + shownTexts.join(u" | "_s)));
        QVERIFY2(!anyContains(shownTexts, u"<script>"_s), "the html body is filtered");
        QVERIFY(shownTexts.contains(u"Thứ Năm, 06/03/2025"_s) || anyContains(shownTexts, u"06/03/2025"_s));
        grab(w, u"chat_room_group_narrow_light.png"_s);
        theme->setMode(u"dark"_s);
        grab(w, u"chat_room_group_narrow_dark.png"_s);
        theme->setMode(u"light"_s);

        // Scrolled to the oldest rows: call logs, forwarded header, edited label, sticker, thumbs-up.
        QObject *list = find(w, "messageList");
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(300);
        const QStringList older = texts(page);
        for (const QString &t : {u"Cuộc gọi thoại"_s, u"Cuộc gọi video nhỡ"_s, u"Tin nhắn được chuyển tiếp"_s,
                                 u"đã chỉnh sửa"_s, u"Đã hiểu"_s})
            QVERIFY2(anyContains(older, t), qPrintable(t + u" in "_s + older.join(u" | "_s)));
        grab(w, u"chat_room_group_older_narrow_light.png"_s);
        router->pop();
        QTRY_VERIFY(!find(w, "chatRoomPage"));
        QTRY_VERIFY(!activeChatGroupId().has_value());

        // Wide, in the split view: no back button, the search button, the DM's status line.
        w->resize(1280, 800);
        container.read(selectedChatProvider)->select(kDm);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QVERIFY(!test::isShown(find(w, "backButton")));
        QVERIFY(test::isShown(find(w, "searchButton")));
        QTRY_COMPARE(find(w, "roomTitle")->property("text").toString(), u"Trần Thị Bình"_s);
        grab(w, u"chat_room_dm_wide_light.png"_s);
        theme->setMode(u"dark"_s);
        grab(w, u"chat_room_dm_wide_dark.png"_s);
        theme->setMode(u"light"_s);

        // A notification channel: no composer, no notice, read from the top.
        container.read(selectedChatProvider)->select(kBot);
        QTRY_COMPARE(find(w, "roomTitle")->property("text").toString(), u"Thông báo hệ thống"_s);
        QTRY_COMPARE(find(w, "roomStatus")->property("text").toString(), u"Kênh thông báo"_s);
        QVERIFY(!test::isShown(find(w, "composerSlot")) || find(w, "composerSlot")->property("item").value<QObject *>() == nullptr);
        QVERIFY(!test::isShown(find(w, "lockNotice")));
        grab(w, u"chat_room_channel_wide_light.png"_s);

        // The project group wide, dark.
        container.read(selectedChatProvider)->select(kProject);
        QTRY_COMPARE(find(w, "roomTitle")->property("text").toString(), u"Dự án Kestrovane"_s);
        QTRY_VERIFY(countNamed(w->contentItem(), u"messageRow"_s) >= 10);
        QCOMPARE(activeChatGroupId().value_or(QString()), kProject);
        grab(w, u"chat_room_group_wide_light.png"_s);
        theme->setMode(u"dark"_s);
        grab(w, u"chat_room_group_wide_dark.png"_s);
        theme->setMode(u"light"_s);

        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows(); // the media window warmed up after sign-in
    }

    // Nothing hidden animates: a room open with nothing happening draws no frame (a hidden part that
    // kept animating made the window draw every frame and re-deliver hover over every item).
    void anIdleRoomDrawsNoFrame()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        w->resize(1280, 800);
        container.read(selectedChatProvider)->select(kProject);
        QTRY_COMPARE(find(w, "roomTitle")->property("text").toString(), u"Dự án Kestrovane"_s);
        QTRY_VERIFY(countNamed(w->contentItem(), u"messageRow"_s) >= 10);
        QTRY_VERIFY(test::isShown(find(w, "seenAvatars")));
        QTRY_VERIFY(test::isShown(find(w, "composerSlot")));
        QVERIFY(!test::isShown(find(w, "recordingBar")));

        int frames = 0;
        connect(w, &QQuickWindow::afterRendering, this, [&frames] { ++frames; }, Qt::DirectConnection);
        // Settled once a stretch of event-loop turns passes without a frame (pictures, avatars and the
        // first layout passes draw while they arrive); a part that never stops animating never settles.
        const auto stillFor = [&](int ms) {
            const int before = frames;
            QTest::qWait(ms);
            return frames == before;
        };
        QVERIFY2(QTest::qWaitFor([&] { return stillFor(300); }, 15000), "the room never stopped drawing");
        frames = 0;
        QTest::qWait(1000);
        QCOMPARE(frames, 0);

        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }
};

} // namespace tst_chat_room_view

QTEST_MAIN(tst_chat_room_view::TestChatRoomView)
#include "tst_chat_room_view.moc"
