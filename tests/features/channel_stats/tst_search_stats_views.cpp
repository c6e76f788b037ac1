// The pages and dialogs built here as a person sees them, offscreen against the local backend: the
// seeded channel's statistics one month back with its Ads IDs exported to both files and read back,
// the search page with a message hit, and the chat room's pinned list. The grabs are kept as
// test artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/channel_stats/stats/bot_stats_controller.h"
#include "features/search/search_controller.h"
#include "local_deployment.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"
#include "widgets/toast_controller.h"

#include <QDir>
#include <QJsonObject>
#include <QFile>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

// Starts the whole application signed in and walks it through real mouse clicks and router calls,
// in one long test where each step begins on the page the last one left. Items are looked up by
// name or by shown text, and controllers are read from page properties to learn when loading has
// ended. Waiting is done by polling, since pages, dialogs and reads finish at their own pace. The
// QML modules are linked statically, so their plugins must be imported here or the linker may drop
// them and the QML imports would fail at run time.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChannelStatsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_SearchPlugin)

namespace tst_search_stats_views {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAdsChannel = u"b0000000-0000-4000-8000-0000000000d1"_s;
const QString kPinnedGroup = u"b0000000-0000-4000-8000-0000000000d2"_s;

// Returns the uncompressed bytes of one archive entry, or an empty array when the archive does not
// open or has no such entry. The caller searches the result for a text, so an empty result fails
// its check.
QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray out;
    zip_stat_t st;
    // The entry's uncompressed size is needed first, to size the buffer that zip_fread fills.
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(archive, name, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    // Reached on each path after a successful open, whether or not the entry was found, so the
    // archive handle is released.
    zip_close(archive);
    return out;
}

// The shown item whose text is exactly `text`.
QQuickItem *withText(QQuickItem *root, const QString &text)
{
    // In Qt Quick a child of a hidden item is hidden as well, so the whole branch can be skipped.
    if (!root || !root->isVisible())
        return nullptr;
    if (test::shownText(root) == text)
        return root;
    // Searches depth first in child order, so the first match wins when a text is shown twice.
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *hit = withText(child, text))
            return hit;
    return nullptr;
}

// A part is enough, because a shown text may hold more than the label looked for. An empty list
// gives false.
bool anyContains(const QStringList &list, const QString &part)
{
    for (const QString &s : list)
        if (s.contains(part))
            return true;
    return false;
}

} // namespace

class TestSearchStatsViews : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;

    // Waits for the window to be exposed, then a little longer so that a resize or a newly opened
    // dialog is drawn before the picture is taken. An empty image fails the test.
    void grab(QQuickWindow *w, const QString &file)
    {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(400);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }
    // Searches again from the window's content item on each call. Inside the QTRY macros this
    // matters, as pages and dialogs are created and removed between polls.
    QQuickItem *find(QQuickWindow *w, const char *name) { return test::findItem(w->contentItem(), QString::fromLatin1(name)); }
    // Sends a real click to the item's centre, so something lying on top would receive it instead.
    // An item of 100 by 40 at scene position (200, 300) is clicked at (250, 320). The helper must
    // stay void, because QVERIFY leaves it with a plain return.
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        QVERIFY(test::isShown(item));
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        installAppFeatures();
        test::initTestEnvironment();
        test::raiseLoggedQmlErrors();
        // The style has to be set before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m_backend.start());
        QCOMPARE(m_backend.call("POST", u"/__test/reset"_s, {}, QJsonObject{{u"channel_posts"_s, true}}), 204);
        // Needs the port, which makes sense only once the backend has started.
        test::useLocalDeployment(m_backend.port());
    }
    void init() { test::failOnQmlFaults(); }

    void pagesLook()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        AppRouter *router = container.read(routerProvider).get();
        w->resize(1280, 860);

        // The statistics of the seeded channel, one month back.
        router->push(u"/bot-stats/"_s + kAdsChannel);
        QTRY_VERIFY(test::isShown(find(w, "botStatsPage")));
        // The page exposes its controller as a plain QObject property; the cast gives typed access
        // and yields null if the property holds something else.
        auto *stats = qobject_cast<BotStatsController *>(find(w, "botStatsPage")->property("stats").value<QObject *>());
        QVERIFY(stats);
        QTRY_VERIFY(!stats->isLoading());
        // The page opens on the current period, and there is nothing later to go to.
        QVERIFY(!find(w, "statsNext")->isEnabled());
        click(w, find(w, "statsMonth"));
        // Loading alone may still be false from before the click, so the new kind is awaited
        // together with it. The step back below waits on the offset for the same reason.
        QTRY_VERIFY(!stats->isLoading() && stats->kind() == StatsRangeKind::Month);
        click(w, find(w, "statsPrevious"));
        QTRY_VERIFY(stats->offset() == -1 && !stats->isLoading());
        QVERIFY(find(w, "statsNext")->isEnabled());
        QTRY_VERIFY(stats->total() > 0);
        // Taken once, after loading has ended, so the figures compared below belong to the same
        // state as the controller's.
        const QStringList texts = test::shownTexts(find(w, "botStatsPage"));
        for (const QString &t : {u"Thống kê tin nhắn"_s, u"Tổng tin nhắn"_s, u"Trung bình/ngày"_s, u"Hôm nay"_s, u"Ngày cao nhất"_s,
                                 u"Lượng tin nhắn theo ngày"_s, u"Danh sách Ads ID"_s, QString::number(stats->total()),
                                 stats->periodLabel()})
            QVERIFY2(texts.contains(t), qPrintable(t + u" in "_s + texts.join(u" | "_s)));
        QCOMPARE(find(w, "statToday")->property("value").toString(), u"0"_s); // a past month
        grab(w, u"bot_stats_month_back_wide.png"_s);
        w->resize(600, 900);
        grab(w, u"bot_stats_month_back_narrow.png"_s);
        w->resize(1280, 860);

        // "Lấy danh sách": the month's IDs in the dialog, saved as .csv and .xlsx.
        click(w, find(w, "adsFetch"));
        QTRY_VERIFY_WITH_TIMEOUT(test::isShown(find(w, "adsRows")), 20000);
        QVERIFY(find(w, "adsCount")->property("text").toString().endsWith(u" kết quả"_s));
        // Together with the ending this means at least one result: "0 kết quả" fails while "10 kết
        // quả" passes, because of the space after the zero.
        QVERIFY(!find(w, "adsCount")->property("text").toString().startsWith(u"0 "_s));
        grab(w, u"ads_id_dialog.png"_s);
        QTemporaryDir downloads;
        QObject *list = nullptr;
        // The object that saves the files is recognised by its exportFolder property, not by a
        // name.
        for (QObject *o : find(w, "adsIdCard")->findChildren<QObject *>())
            if (o->property("exportFolder").isValid())
                list = o;
        QVERIFY(list);
        // Must be set before the save buttons are clicked, so that both files land in the
        // temporary folder, which is deleted at the end of the test.
        list->setProperty("exportFolder", downloads.path());
        click(w, find(w, "adsCsv"));
        click(w, find(w, "adsExcel"));
        QTRY_COMPARE(QDir(downloads.path()).entryList(QDir::Files).size(), 2);
        // Sorted by name, which puts the .csv file before the .xlsx file; the two suffix checks
        // below confirm it.
        const QStringList files = QDir(downloads.path()).entryList(QDir::Files, QDir::Name);
        QFile csv(downloads.filePath(files.at(0)));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The file starts with the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding. In a quoted CSV field a doubled quote means one quote, so the first ID's
        // cell begins with =" and is read as text instead of a number.
        QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF" "STT,Ads ID\n1,\"=\"\""));
        QVERIFY(files.at(0).endsWith(u".csv"_s));
        QVERIFY(files.at(1).endsWith(u".xlsx"_s));
        // An .xlsx file is a zip archive, and its xl/workbook.xml lists the sheets by name.
        QVERIFY(zipEntry(downloads.filePath(files.at(1)), "xl/workbook.xml").contains("name=\"AdsID\""));
        click(w, find(w, "adsClose"));
        QTRY_VERIFY(!test::isShown(find(w, "adsRows")));
        router->pop();

        // The search page: a word, a message hit, the chips.
        router->push(u"/search"_s);
        QTRY_VERIFY(test::isShown(find(w, "searchPage")));
        QVERIFY(test::isShown(find(w, "searchHint")));
        auto *search = qobject_cast<SearchController *>(find(w, "searchPage")->property("search").value<QObject *>());
        QVERIFY(search);
        find(w, "searchInput")->setProperty("text", u"báo cáo"_s);
        // Having hits is not enough: the search must also have stopped waiting, so that the
        // picture shows a settled page.
        QTRY_VERIFY_WITH_TIMEOUT(search->messages()->count() > 0 && !search->isWaiting(), 10000);
        QTRY_VERIFY(test::isShown(find(w, "messageRow")));
        QVERIFY(test::isShown(find(w, "searchChips")));
        grab(w, u"search_global.png"_s);
        click(w, find(w, "messageRow"));
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        // Leaves the chat room for the search page below it. Its return is awaited before the
        // second pop, which leaves the search page itself.
        router->pop();
        QTRY_VERIFY(test::isShown(find(w, "searchPage")));
        router->pop();

        // The chat room's pinned list.
        router->push(u"/chat/"_s + kPinnedGroup);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QTRY_VERIFY(test::isShown(find(w, "pinnedCount")));
        click(w, find(w, "pinnedCount"));
        QTRY_VERIFY(test::isShown(find(w, "pinnedList")));
        QTRY_COMPARE(find(w, "pinnedTitle")->property("text").toString(), u"Tin nhắn đã ghim (10)"_s);
        const QStringList pinnedTexts = test::shownTexts(find(w, "pinnedList"));
        // Pinned messages without text of their own show a label for their kind: image, video,
        // file, voice message and recalled message.
        for (const QString &t : {u"Hình ảnh"_s, u"Video"_s, u"Tệp đính kèm"_s, u"Tin nhắn thoại"_s, u"Tin nhắn đã được thu hồi"_s})
            QVERIFY2(anyContains(pinnedTexts, t), qPrintable(t + u" in "_s + pinnedTexts.join(u" | "_s)));
        QVERIFY(test::isShown(find(w, "unpinButton")));
        grab(w, u"pinned_dialog.png"_s);
        click(w, find(w, "pinnedClose"));
        QTRY_VERIFY(!test::isShown(find(w, "pinnedList")));

        // Forwarding a message of the room to two chats from its menu.
        QQuickItem *bubble = nullptr;
        // The extra parentheses mark the assignment as intended. Each poll searches again, and the
        // item found last is kept for the click.
        QTRY_VERIFY((bubble = withText(w->contentItem(), u"Các tin quan trọng của nhóm được ghim ở trên"_s)));
        const QPointF at = bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 2));
        // The menu opens on the right button, which click() does not send.
        QTest::mouseClick(w, Qt::RightButton, {}, at.toPoint());
        QTRY_VERIFY(test::isShown(find(w, "action_forward")));
        click(w, find(w, "action_forward"));
        QTRY_VERIFY(test::isShown(find(w, "forwardTargets")));
        QList<QQuickItem *> targets;
        // The assignment runs at each poll, so targets holds the latest list. Two entries are
        // required before at(0) and at(1) may be used.
        QTRY_VERIFY((targets = test::shownItems(w->contentItem(), u"forwardTarget"_s)).size() >= 2);
        QCOMPARE(find(w, "forwardSendText")->property("text").toString(), u"Chuyển tiếp"_s);
        click(w, targets.at(0));
        click(w, targets.at(1));
        // The count appears on the button only once chats are chosen; with none it is the bare
        // label checked above.
        QTRY_COMPARE(find(w, "forwardSendText")->property("text").toString(), u"Chuyển tiếp (2)"_s);
        grab(w, u"forward_dialog.png"_s);
        click(w, find(w, "forwardSend"));
        QTRY_COMPARE(ToastController::instance()->message(), u"Đã chuyển tiếp tới 2 cuộc trò chuyện"_s);
        QTRY_VERIFY(!test::isShown(find(w, "forwardTargets")));

        // Runs the event loop until the sign-out has finished.
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        // Done while the application object is still alive; it is destroyed when this function
        // returns.
        shutdownSecondaryWindows();
    }
};

} // namespace tst_search_stats_views

// Windows are opened and grabbed, so a full GUI application is needed here.
QTEST_MAIN(tst_search_stats_views::TestSearchStatsViews)
#include "tst_search_stats_views.moc"
