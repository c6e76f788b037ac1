// The attachment views offscreen: the section's body (the empty box, the cards with their subtitles,
// download buttons and the uploader's cross) against the local backend, a comment's attachments (the
// thumbnails, the video tile's size, the file card's title), the in-app HTML viewer (the failed state,
// a fetched page, its loading state, a new width, a binary file, selection, copy and link taps) and
// "Dán ảnh" in the description field's menu. Grabs are kept as test artefacts.
#include "brand_fonts.h"
#include "features/tasks/attachments/attachment_services.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "features/tasks/form/task_form_state.h"
#include "loopback_file_server.h"
#include "paste_menu.h"
#include "providers/current_user.h"
#include "quick_find.h"
#include "services/files/file_download_service.h"
#include "state/provider_scope.h"
#include "task_actions_fixture.h"
#include "test_env.h"
#include "views/provider_watch.h"
#include "warning_log.h"
#include "widgets/toast_controller.h"

#include <QClipboard>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// Builds small QML documents from strings, shows them in a real window and checks what is shown by
// object name, text and size. Each call to show() makes a new engine, provider scope and window,
// and named() then searches only that latest window. init() points the process-wide attachment
// services at a file service in a temporary folder, and cleanup() takes these down in the reverse
// direction, view first. Tests that read stored rows start the session fixture before show(); the
// others feed the views through properties, a loopback server or the clipboard.
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TasksPlugin)

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Members are destroyed in reverse order of declaration, so the window goes first, then the
// engine, and the scope the engine was given goes last. Keep the scope declared above the engine.
struct ViewWindow
{
    ProviderScope scope;
    QQmlApplicationEngine engine;
    QQuickWindow window;
    // A QPointer, so that it turns null if the item is deleted elsewhere and the destructor does
    // not delete it twice.
    QPointer<QQuickItem> root;

    // Runs before the members are destroyed, so the root item is deleted while its engine and
    // window still exist. The delete is needed because setParentItem() gives the item only a
    // visual parent, which does not own it.
    ~ViewWindow()
    {
        if (root)
            root->setParentItem(nullptr);
        delete root.data();
    }
};

} // namespace

class TestTaskAttachmentViews : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    // Replaced by each show(); items a test kept from an earlier show() are gone after the next
    // one.
    std::unique_ptr<ViewWindow> m_view;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Works inside folders of m_tmp, so it is created after that folder and released before it.
    std::unique_ptr<FileDownloadService> m_files;

    // Searches anew on each call, so a result is a snapshot: tests call it again inside the QTRY
    // macros instead of keeping the list. It may be empty, which is why callers check first or use
    // value(0), which gives null for a missing item.
    QList<QQuickItem *> named(const QString &name) { return shownItems(m_view->window.contentItem(), name); }

    // Compiles the QML, creates its root with the given properties, puts it in the window and
    // returns true once the window is exposed. On a compile or creation error it logs the reason
    // and returns false, so callers wrap it in QVERIFY.
    bool show(const QByteArray &qml, const QVariantMap &properties = {}, QSize size = QSize(900, 700))
    {
        m_view = std::make_unique<ViewWindow>();
        m_view->engine.addImportPath(u"qrc:/"_s);
        // The scope is tied to the engine before any QML object is created, so objects that read
        // providers while being created already find it.
        ProviderWatch::setScope(&m_view->engine, &m_view->scope);
        m_view->window.resize(size);
        QQmlComponent component(&m_view->engine);
        // The address does not name an existing resource; it only gives the inline source a base
        // for relative addresses and a name in error messages.
        component.setData(qml, QUrl(u"qrc:/test/View.qml"_s));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return false;
        }
        // Initial properties are set before creation completes, so a page that starts work on
        // completion already sees its routeArgs. Setting them after a plain create() would come
        // too late for that.
        QObject *made = component.createWithInitialProperties(properties);
        auto *root = qobject_cast<QQuickItem *>(made);
        // The cast gives null both when creation failed and when the root is not a visual item.
        // Deleting made covers the two cases, since deleting null does nothing.
        if (!root) {
            qWarning() << component.errorString();
            delete made;
            return false;
        }
        m_view->root = root;
        root->setParentItem(m_view->window.contentItem());
        // The size is set once and not bound to the window, so a test can later resize the root
        // alone, as the narrow layout check of the HTML viewer does.
        root->setSize(size);
        m_view->window.show();
        return QTest::qWaitForWindowExposed(&m_view->window);
    }

    void grab(const QString &file)
    {
        // The wait runs the event loop, so pending layout and animation steps can finish before
        // the picture is taken. The pictures are not compared with anything; they only document
        // the state.
        QTest::qWait(200);
        saveArtifact(m_view->window.grabWindow(), file);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        // Qt Quick Controls fixes its style when the controls are first loaded, so it has to be
        // chosen before the first show().
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m.backend.start());
        ToastController::instance()->attachHost();
    }
    // Runs before each test and before each data row, so the three rows of the selection test also
    // start with fresh data, folders and services.
    void init()
    {
        test::failOnQmlFaults();
        QVERIFY(m.backend.resetData());
        m_tmp = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<FileDownloadService>(
            FileDownloadService::Options{m_tmp->filePath(u"docs"_s), m_tmp->filePath(u"tmp"_s), true});
        // The services keep a plain pointer; m_files stays the owner, and cleanup() clears the
        // pointer before releasing it.
        tasks::attachmentServices().files = m_files.get();
    }
    // The order matters: the view goes first because its objects use the services, then the
    // services are cleared, which also drops an openUrl callback that refers to a finished test's
    // local list. The session follows, then the file service, and the temporary folder it works in
    // goes last.
    void cleanup()
    {
        m_view.reset();
        tasks::attachmentServices() = {};
        m.fx.tearDown();
        m_files.reset();
        m_tmp.reset();
    }

    void sectionShowsEmptyBoxThenCards()
    {
        QVERIFY(m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), u"an.nguyen"_s) && m.fx.waitReady());
        setClock(nullptr);
        // The alias on the root hands the state object to the test, while the body under test uses
        // the same object through its id.
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\n"
                               "Item { property alias state: s\n"
                               "  TaskAttachmentsState { id: s; taskId: \"" + taskId(2).toLatin1() + "\" }\n"
                               "  AttachmentsBody { objectName: \"body\"; width: 600; attachments: s } }";
        QVERIFY(show(qml));
        auto *state = m_view->root->property("state").value<QObject *>();
        QVERIFY(state);
        // The box shows up only after the list has been read from the backend, hence the long
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"attachmentsEmpty"_s).isEmpty(), 10000);
        const QString empty = textOf(named(u"attachmentsEmpty"_s).first());
        QVERIFY(empty.contains(u"Chưa có tài liệu"_s));
        QVERIFY(empty.contains(u"Bấm \"Thêm\" để tải tài liệu lên"_s));
        grab(u"attachments_empty.png"_s);

        // Whether a card has a remove cross depends on who added it, so the first two rows are
        // stored under the signed-in user's own id and the third under another member's.
        const QString me = *m_view->scope.container().read(currentUserIdProvider);
        QVERIFY(!me.isEmpty());
        tasks::TaskActions &actions = *m_view->scope.container().read(taskActionsProvider);
        KV_VERIFY_DONE(actions.addAttachment(taskId(2), me, u"example.com"_s, 0, u"text/uri-list"_s, u"https://example.com"_s));
        KV_VERIFY_DONE(actions.addAttachment(taskId(2), me, u"bao-cao.pdf"_s, 2048, u"application/pdf"_s,
                                             u"https://cdn.example/bao-cao.pdf"_s));
        // Written straight to the backend, because this row has to belong to another member. The
        // helper gives the HTTP status, and dividing by 100 accepts any success: 201 / 100 is 2,
        // while 403 / 100 is 4.
        QCOMPARE(m.serviceWrite("POST", u"/rest/v1/task_attachments"_s,
                                QJsonObject{{u"task_id"_s, taskId(2)}, {u"user_id"_s, userId(2)}, {u"file_name"_s, u"anh.png"_s},
                                            {u"mime_type"_s, u"image/png"_s}, {u"url"_s, u"file:///etc/a.png"_s}}) / 100, 2);
        // The direct write above did not pass through the container, so the list has to be told to
        // read again or the third card would not be sure to appear.
        m_view->scope.container().invalidate(taskAttachmentsProvider(taskId(2)));
        QTRY_COMPARE_WITH_TIMEOUT(named(u"attachmentCard"_s).size(), 3, 10000);
        // The checks by position rely on the cards following the order in which the rows were
        // added: link, PDF, picture.
        const QList<QQuickItem *> cards = named(u"attachmentCard"_s);
        QStringList texts;
        for (QQuickItem *c : cards)
            texts << textOf(c);
        QVERIFY2(texts.at(0).contains(u"Liên kết"_s), qPrintable(texts.join(u'\n')));
        // The stored size of 2048 bytes is 2 × 1024, shown as 2.0 KB.
        QVERIFY(texts.at(1).contains(u"2.0 KB"_s));
        // A link has no file behind it, so its card offers no download, while the PDF's card does.
        QCOMPARE(shownItems(cards.at(0), u"downloadButton"_s).size(), 0);
        QCOMPARE(shownItems(cards.at(1), u"downloadButton"_s).size(), 1);
        QCOMPARE(shownItems(cards.at(0), u"removeAttachment"_s).size(), 1);
        QCOMPARE(shownItems(cards.at(2), u"removeAttachment"_s).size(), 0); // another member's
        grab(u"attachments_cards.png"_s);
    }

    // Goes the whole way a user would: button, menu entry, address field, Return, and finally the
    // new card in the section, which shares its state object with the menu.
    void addingALinkThroughTheMenu()
    {
        QVERIFY(m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), u"an.nguyen"_s) && m.fx.waitReady());
        setClock(nullptr);
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\n"
                               "Item { TaskAttachmentsState { id: s; taskId: \"" + taskId(2).toLatin1() + "\" }\n"
                               "  AddAttachmentMenu { x: 20; y: 20; attachments: s }\n"
                               "  AttachmentsBody { y: 80; width: 600; attachments: s } }";
        QVERIFY(show(qml));
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"attachmentsEmpty"_s).isEmpty(), 10000);
        QQuickItem *button = named(u"addAttachmentButton"_s).value(0);
        QVERIFY(button);
        QTest::mouseClick(&m_view->window, Qt::LeftButton, {}, button->mapToScene(QPointF(10, 10)).toPoint());
        // Qt Quick shows popups in the window's overlay and not inside the item that opened them,
        // so the menu and the link field are searched from the topmost item that can be reached.
        QQuickItem *overlay = m_view->window.contentItem()->parentItem() ? m_view->window.contentItem()->parentItem()
                                                                          : m_view->window.contentItem();
        QTRY_VERIFY(shownTexts(overlay).join(u'|').contains(u"Tải file HTML lên"_s));
        const QString menu = shownTexts(overlay).join(u'|');
        // The positions in the joined text give the order of the entries. A missing entry gives
        // -1, which fails these comparisons because the first label was already found above.
        QVERIFY(menu.indexOf(u"Tải file HTML lên"_s) < menu.indexOf(u"Dán link"_s));
        QVERIFY(menu.indexOf(u"Dán link"_s) < menu.indexOf(u"Tải tệp lên"_s));
        QVERIFY(menu.contains(u"Lưu liên kết tới trang ngoài"_s));
        grab(u"attachments_menu.png"_s);
        QQuickItem *linkItem = nullptr;
        // The label's text alone would also match the text item inside the entry, so the class is
        // checked too. inherits() accepts types derived from the menu item, so a styled entry is
        // found as well.
        for (QQuickItem *i : shownItems(overlay, QString()))
            if (i->inherits("QQuickMenuItem") && i->property("text").toString() == u"Dán link"_s)
                linkItem = i;
        QVERIFY(linkItem);
        QTest::mouseClick(&m_view->window, Qt::LeftButton, {}, linkItem->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_VERIFY(!shownItems(overlay, u"linkField"_s).isEmpty());
        QVERIFY(shownTexts(overlay).join(u'|').contains(u"Nhập đường dẫn tới trang web"_s));
        QQuickItem *field = shownItems(overlay, u"linkField"_s).first();
        // Key events go to the item with the focus, so Return below would miss the field if it
        // were sent earlier.
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("text", u"example.com/a"_s);
        QTest::keyClick(&m_view->window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(named(u"attachmentCard"_s).size(), 1, 10000);
        QVERIFY(textOf(named(u"attachmentCard"_s).first()).contains(u"example.com"_s));
        QVERIFY(textOf(named(u"attachmentCard"_s).first()).contains(u"Liên kết"_s));
    }

    // The imageUrl property takes one string in several forms: an empty JSON array, a bare address
    // and a JSON array of objects. Each is set on the same live item, so the change from one form
    // to the next is covered too.
    void commentAttachmentsByKind()
    {
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\n"
                               "Item { property alias list: c.imageUrl\n"
                               "  Column { width: 200; CommentImages { id: c; objectName: \"images\"; width: parent.width; taskId: \"t1\"; authorName: \"Bình\" } } }";
        QVERIFY(show(qml));
        QQuickItem *images = findItem(m_view->root, u"images"_s);
        QVERIFY(images);
        m_view->root->setProperty("list", u"[]"_s);
        // Nothing is expected to appear, and a QTRY check would pass at once on the empty start,
        // so the item gets a fixed time in which it could go wrong.
        QTest::qWait(50);
        QCOMPARE(named(u"commentAttachment"_s).size(), 0);
        // With no attachments the item must take no room, or a comment of plain text would get a
        // gap below it.
        QCOMPARE(images->height(), 0.0);

        m_view->root->setProperty("list", u"https://cdn.example/a.png"_s);
        QTRY_COMPARE(named(u"commentAttachment"_s).size(), 1);
        QTRY_COMPARE(named(u"commentThumb"_s).size(), 1);
        QCOMPARE(named(u"commentThumb"_s).first()->size(), QSizeF(96, 96));

        // The entries hold awkward values on purpose of the checks below: empty names, sizes as
        // text, and a size that is not a number. The file card then falls back to the title "Tệp"
        // and the tile to "Video".
        const QJsonArray three{
            QJsonObject{{u"url"_s, u"https://cdn.example/a.png"_s}, {u"type"_s, u"image"_s}},
            QJsonObject{{u"url"_s, u"https://cdn.example/f/bao-cao.pdf"_s}, {u"type"_s, u"file"_s}, {u"name"_s, u""_s}, {u"size"_s, u"x"_s}},
            QJsonObject{{u"url"_s, u"https://cdn.example/v.mp4"_s}, {u"type"_s, u"video"_s}, {u"name"_s, u""_s}, {u"size"_s, u"1048576"_s}}};
        m_view->root->setProperty("list", QString::fromUtf8(QJsonDocument(three).toJson(QJsonDocument::Compact)));
        QTRY_COMPARE(named(u"commentAttachment"_s).size(), 3);
        QQuickItem *video = named(u"commentVideo"_s).value(0);
        QVERIFY(video);
        // The tile fills the 200 wide column at 16:9: 200 × 9 / 16 = 112.5.
        QCOMPARE(video->size(), QSizeF(200, 112.5));
        QVERIFY(textOf(video).contains(u"Video"_s));
        // 1048576 is 1024 × 1024, hence 1.0 MB, read from a JSON string.
        QVERIFY(textOf(video).contains(u"1.0 MB"_s));
        QQuickItem *fileCard = named(u"commentFileCard"_s).value(0);
        QVERIFY(fileCard);
        // The file card keeps its own width even though the column is only 200 wide.
        QCOMPARE(fileCard->width(), 240.0);
        QVERIFY(textOf(fileCard).contains(u"Tệp"_s));
        grab(u"comment_attachments.png"_s);
    }

    // The same tap does two things depending on the download's state: the first fetches the file,
    // the next opens the fetched copy. The tip shows which of the two a tap will do.
    void commentFileCardDownloadsThenOpens()
    {
        LoopbackFileServer server;
        QVERIFY(server.listen());
        server.serve(u"/f/so-lieu.xlsx"_s, {200, QByteArray(20000, 'x'), true, -1, {}});
        QList<QUrl> opened;
        // Catches the address instead of starting a program, and returns true as a successful
        // opening would. It refers to the local list, so it must not be called after this test;
        // cleanup() removes it.
        tasks::attachmentServices().openUrl = [&opened](const QUrl &u) {
            opened.append(u);
            return true;
        };
        const QJsonArray one{QJsonObject{{u"url"_s, server.url(u"/f/so-lieu.xlsx"_s).toString()}, {u"type"_s, u"file"_s},
                                         {u"name"_s, u"Số liệu.xlsx"_s}, {u"size"_s, u"20000"_s}}};
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\n"
                               "Item { property alias list: c.imageUrl\n"
                               "  CommentImages { id: c; width: 400; taskId: \"t1\" } }";
        QVERIFY(show(qml));
        m_view->root->setProperty("list", QString::fromUtf8(QJsonDocument(one).toJson(QJsonDocument::Compact)));
        QTRY_COMPARE(named(u"commentFileCard"_s).size(), 1);
        QQuickItem *card = named(u"commentFileCard"_s).first();
        QVERIFY(textOf(card).contains(u"Số liệu.xlsx"_s));
        // 20000 / 1024 is 19.53, shown as 19.5 KB. The figure comes from the comment's data,
        // before anything is fetched.
        QVERIFY(textOf(card).contains(u"19.5 KB"_s));
        auto *dl = card->property("download").value<QObject *>();
        QVERIFY(dl);
        QCOMPARE(dl->property("tip").toString(), u"Tải xuống"_s);
        QTest::mouseClick(&m_view->window, Qt::LeftButton, {}, card->mapToScene(QPointF(40, 20)).toPoint());
        // Waiting for the new tip makes sure the download has ended; a second tap sent earlier
        // would not yet find a copy to open.
        QTRY_COMPARE_WITH_TIMEOUT(dl->property("tip").toString(), u"Mở tệp"_s, 10000);
        QTest::mouseClick(&m_view->window, Qt::LeftButton, {}, card->mapToScene(QPointF(40, 20)).toPoint());
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(opened.first().isLocalFile());
        // What gets opened is the copy in the folder of the file service made by init(), not the
        // address on the server.
        QVERIFY(opened.first().toLocalFile().startsWith(m_files->attachmentsDir()));
    }

    void htmlViewerShowsFailureAndPage()
    {
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\nTaskHtmlViewerPage {}";
        // An empty address fails without a server. No name is passed either, so the title falls
        // back to the general one.
        QVERIFY(show(qml, {{u"routeArgs"_s, QVariantMap{{u"url"_s, u""_s}}}}));
        QTRY_VERIFY(!named(u"htmlViewerError"_s).isEmpty());
        QVERIFY(textOf(named(u"htmlViewerError"_s).first()).startsWith(u"Không tải được nội dung: "_s));
        QCOMPARE(named(u"htmlViewerTitle"_s).first()->property("text").toString(), u"Tài liệu HTML"_s);
        grab(u"html_viewer_failed.png"_s);

        LoopbackFileServer server;
        QVERIFY(server.listen());
        server.serve(u"/docs/p.html"_s, {200, "<h1>Báo cáo</h1><p>Nội dung <img src=\"a.png\"></p><script>x()</script>", true, -1, {}});
        // This replaces the failed page with a new engine and window, so nothing of the error is
        // left for the checks below.
        QVERIFY(show(qml, {{u"routeArgs"_s, QVariantMap{{u"taskId"_s, u"t1"_s}, {u"url"_s, server.url(u"/docs/p.html"_s).toString()},
                                                       {u"name"_s, u"p.html"_s}}}}));
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"htmlViewerText"_s).isEmpty(), 10000);
        QQuickItem *text = named(u"htmlViewerText"_s).first();
        const QString shown = text->property("html").toString();
        QVERIFY(shown.contains(u"Báo cáo"_s));
        QVERIFY(!shown.contains(u"x()"_s));
        // The page names its picture by the relative address a.png, which is resolved against the
        // page: /docs/p.html gives /docs/a.png.
        QVERIFY(shown.contains(server.url(u"/docs/a.png"_s).toString()));
        QCOMPARE(named(u"htmlViewerTitle"_s).first()->property("text").toString(), u"p.html"_s);
        grab(u"html_viewer_page.png"_s);
    }

    // A page answered only when the test says so: "Đang tải…" with the spinner until then, then the text;
    // the page is read on a worker and only its ready text reaches the view, so no object is ever used
    // across the threads. A binary file named .html ends in the Vietnamese error, not in garbage.
    void htmlViewerLoadsThenShowsTheText()
    {
        // Qt reports the use of an object from the wrong thread only as a warning, so these
        // messages are turned into failures for this test.
        QTest::failOnWarning(QRegularExpression(u"different thread|Cannot create children|moveToThread|"
                                                u"Timers cannot|Timers can only|QBasicTimer|QSocketNotifier"_s));
        // Accepts connections but sends nothing by itself, which keeps the viewer in its loading
        // state for as long as the test wants.
        QTcpServer held;
        QVERIFY(held.listen(QHostAddress::LocalHost));
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\nTaskHtmlViewerPage {}";
        const auto open = [&](const QString &path) {
            return show(qml, {{u"routeArgs"_s, QVariantMap{{u"url"_s, u"http://127.0.0.1:%1%2"_s.arg(held.serverPort()).arg(path)},
                                                         {u"name"_s, u"bao-cao.html"_s}}}});
        };
        // Takes the waiting connection, lets the request arrive and then sends a whole response.
        // disconnectFromHost() closes only after the pending bytes are written, so the body is not
        // cut off.
        const auto answer = [&](const QByteArray &body) {
            QTcpSocket *socket = held.nextPendingConnection();
            QVERIFY(socket);
            QTRY_VERIFY(socket->bytesAvailable() > 0);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        };

        QVERIFY(open(u"/bao-cao.html"_s));
        QTRY_VERIFY_WITH_TIMEOUT(held.hasPendingConnections(), 10000);
        // The request has reached the server and nothing has been sent back, so the loading state
        // can be checked here without a race.
        QVERIFY(!named(u"htmlViewerLoading"_s).isEmpty());
        QVERIFY(textOf(named(u"htmlViewerLoading"_s).first()).contains(u"Đang tải…"_s));
        QVERIFY(named(u"htmlViewerText"_s).isEmpty());
        grab(u"html_viewer_loading.png"_s);
        QByteArray body;
        // A paragraph takes about 60 bytes, so 32 × 1024 bytes make more than 500 of them, enough
        // for the height of over 2000 checked below.
        for (int i = 0; body.size() < 32 * 1024; ++i)
            body += "<p>Đoạn " + QByteArray::number(i) + " của <b>báo cáo</b> <img src=\"a.png\"></p>\n";
        answer(body);
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"htmlViewerText"_s).isEmpty(), 15000);
        QVERIFY(named(u"htmlViewerLoading"_s).isEmpty());
        QQuickItem *text = named(u"htmlViewerText"_s).first();
        QVERIFY(text->property("html").toString().contains(u"Đoạn 0 của"_s));
        QVERIFY(text->property("documentHeight").toReal() > 2000);
        // The page is laid out again for a narrower window while the lines laid out before stay shown.
        const qreal wide = text->property("documentHeight").toReal();
        m_view->root->setWidth(160);
        // Read right after the resize with no wait: the earlier layout must still count as ready
        // while the new one is being made.
        QVERIFY(text->property("ready").toBool());
        // The same text in a narrower column wraps into more lines, so a greater height shows that
        // the new layout has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(text->property("documentHeight").toReal() > wide, 15000);
        QVERIFY(!named(u"htmlViewerText"_s).isEmpty());
        grab(u"html_viewer_narrow.png"_s);

        // The path and the content type both claim HTML here, so only the bytes themselves can
        // lead to the refusal.
        QVERIFY(open(u"/hong.html"_s));
        QTRY_VERIFY_WITH_TIMEOUT(held.hasPendingConnections(), 10000);
        answer(QByteArray("PK\x03\x04\0\0binary", 14));
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"htmlViewerError"_s).isEmpty(), 15000);
        QCOMPARE(textOf(named(u"htmlViewerError"_s).first()), u"Không tải được nội dung: Tệp không phải là tài liệu HTML"_s);
        QVERIFY(named(u"htmlViewerText"_s).isEmpty());
    }

    // The shown page: text selected by a drag, by Shift with a key or all at once is copied with Ctrl+C;
    // a tap on a link opens it, a drag that starts on it only selects.
    void htmlViewerSelectsCopiesAndOpensLinks_data()
    {
        // The second column is compared with both the selection and the clipboard. Paragraphs are
        // separated by a single newline there.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("copied");
        QTest::newRow("drag") << u"drag"_s << u"Dòng đầu tiên\nDòng thứ hai\nLiên kết ngoài"_s;
        QTest::newRow("shift end") << u"shift end"_s << u"Dòng đầu tiên"_s;
        QTest::newRow("select all") << u"select all"_s << u"Dòng đầu tiên\nDòng thứ hai\nLiên kết ngoài"_s;
    }

    void htmlViewerSelectsCopiesAndOpensLinks()
    {
        QFETCH(QString, how);
        QFETCH(QString, copied);
        QList<QUrl> opened;
        tasks::attachmentServices().openUrl = [&opened](const QUrl &u) {
            opened.append(u);
            return true;
        };
        // Declared after the list, so it runs before the list is destroyed, on an early return
        // from a failed check as well.
        auto restore = qScopeGuard([] { tasks::attachmentServices().openUrl = {}; });
        LoopbackFileServer server;
        QVERIFY(server.listen());
        server.serve(u"/p.html"_s, {200, "<p>Dòng đầu tiên</p><p>Dòng thứ hai</p><p><a href=\"https://example.com/x\">Liên kết ngoài</a></p>",
                                    true, -1, {}});
        QVERIFY(show("import QtQuick\nimport Kestrovane.Tasks\nTaskHtmlViewerPage {}",
                     {{u"routeArgs"_s, QVariantMap{{u"url"_s, server.url(u"/p.html"_s).toString()}}}}));
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"htmlViewerText"_s).isEmpty(), 10000);
        QQuickItem *text = named(u"htmlViewerText"_s).first();
        QQuickWindow *window = &m_view->window;
        const auto at = [text](qreal x, qreal y) { return text->mapToScene(QPointF(x, y)).toPoint(); };
        // The link's line, found by hovering down the page.
        qreal linkY = -1;
        // Steps 2 pixels at a time down the left part of the text and stops at the first height
        // where the link is hovered, so the result lies near the top of its line.
        for (qreal y = 0; y < 200 && linkY < 0; y += 2) {
            QTest::mouseMove(window, at(10, y));
            if (text->property("hoveredLink").toString() == u"https://example.com/x")
                linkY = y;
        }
        // Fails both for -1, no link found, and for 0, since two paragraphs stand above the link.
        QVERIFY(linkY > 0);

        // Otherwise text copied by the previous row could make this one pass.
        QGuiApplication::clipboard()->clear();
        // Gives the text the keyboard focus and puts the cursor at its start, on which the
        // Shift+End and Ctrl+A rows depend.
        QTest::mouseClick(window, Qt::LeftButton, {}, at(0, 0));
        if (how == u"drag") {
            QTest::mousePress(window, Qt::LeftButton, {}, at(0, 0));
            // The step in between makes this a real drag, and the release at the right edge takes
            // in the rest of the link's line.
            QTest::mouseMove(window, at(text->width() / 2, linkY));
            QTest::mouseRelease(window, Qt::LeftButton, {}, at(text->width() - 1, linkY));
        } else if (how == u"shift end") {
            QTest::keyClick(window, Qt::Key_End, Qt::ShiftModifier);
        } else {
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        }
        QCOMPARE(text->property("selectedText").toString(), copied);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->html().contains(u"Dòng đầu tiên"_s));
        // The drag row ended on the link's line, so this also shows that letting go there does not
        // count as a tap.
        QVERIFY(opened.isEmpty());

        // A drag from the link selects and opens nothing; a tap opens it.
        QTest::mousePress(window, Qt::LeftButton, {}, at(10, linkY));
        QTest::mouseMove(window, at(text->width() - 1, linkY));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(text->width() - 1, linkY));
        QVERIFY(!text->property("selectedText").toString().isEmpty());
        QVERIFY(opened.isEmpty());
        // The same spot as the press above but without movement, so it is a tap; the list was
        // still empty until here.
        QTest::mouseClick(window, Qt::LeftButton, {}, at(10, linkY));
        QCOMPARE(opened, QList<QUrl>{QUrl(u"https://example.com/x"_s)});
    }

    // The task form's description: its right-click menu starts with "Dán ảnh"; with no picture on the
    // clipboard the user is told so, a copied picture becomes one of the description's images.
    void pasteImageFromTheDescriptionMenu()
    {
        const QByteArray qml = "import QtQuick\nimport Kestrovane.Tasks\n"
                               "DescriptionField { x: 20; y: 20; width: 600; form: TaskForm {} }";
        QVERIFY(show(qml, {}, QSize(700, 500)));
        QQuickItem *field = named(u"descriptionField"_s).value(0);
        QVERIFY(field);
        auto *form = qobject_cast<TaskFormState *>(m_view->root->property("form").value<QObject *>());
        QVERIFY(form);

        QGuiApplication::clipboard()->setText(u"chỉ có chữ"_s);
        // Opens the field's context menu and gives back its paste entry, or null, which is checked
        // before use.
        QQuickItem *entry = openPasteImageEntry(&m_view->window, field);
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), u"Dán ảnh"_s);
        // The entry stays enabled without a picture on the clipboard, because choosing it is what
        // brings up the explanation.
        QVERIFY(entry->isEnabled());
        grab(u"task_description_paste_menu.png"_s);
        QTest::mouseClick(&m_view->window, Qt::LeftButton, {}, entry->mapToScene(entry->boundingRect().center()).toPoint());
        QTRY_COMPARE(ToastController::instance()->message(), u"Clipboard không có ảnh để dán"_s);
        QCOMPARE(form->images()->count(), 0);
        // The menu has to be closed before it is opened again, or the second search could meet the
        // entry of the first.
        QTRY_VERIFY(!isShown(entry));

        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QGuiApplication::clipboard()->setImage(picture);
        // Looked up again instead of reusing the pointer from the first opening.
        entry = openPasteImageEntry(&m_view->window, field);
        QVERIFY(entry);
        QTest::mouseClick(&m_view->window, Qt::LeftButton, {}, entry->mapToScene(entry->boundingRect().center()).toPoint());
        QTRY_COMPARE(form->images()->count(), 1);
        // The picture goes to the image list alone, and the words that were on the clipboard
        // earlier did not end up in the description.
        QCOMPARE(form->descriptionText(), QString());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included at
// the end of that same file.
QTEST_MAIN(TestTaskAttachmentViews)
#include "tst_task_attachment_views.moc"
