#include "quick_find.h"
#include "test_env.h"

#include "app_theme.h"
#include "brand_fonts.h"
#include "dashed_outline.h"
#include "painted_patches.h"
#include "dialog_controller.h"
#include "toast_controller.h"
#include "warning_log.h"
#include "widgets_kit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)

using namespace kv;
using kv::test::findItem;

namespace {

int countInItems(QQuickItem *item, const QString &name)
{
    if (!item)
        return 0;
    int n = item->objectName() == name ? 1 : 0;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        n += countInItems(child, name);
    return n;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// An item drawn in patches, as the rows and days draw themselves.
class PatchesItem : public QQuickItem
{
public:
    explicit PatchesItem(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }
    void show(std::vector<PaintedPatch> patches)
    {
        m_patches = std::move(patches);
        update();
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *root = old ? static_cast<PaintedPatchNodes *>(old) : new PaintedPatchNodes;
        root->sync(window(), m_patches);
        return root;
    }

private:
    std::vector<PaintedPatch> m_patches;
};

// A rounded box in `color` as a small picture (a nine-patch with `inset`) or as a whole one.
PaintedPatch box(QRectF rect, const QColor &color, qreal inset)
{
    const QSize size = inset > 0 ? QSize(24, 24) : rect.size().toSize();
    QImage image = paintedImage(size, 1.0, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
    });
    return {rect, image, inset};
}

} // namespace

// The shared views as a person sees them, offscreen in light and dark: texts, what is enabled, and
// the grabs kept as artefacts.
class TestKitViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    bool load(const QString &scene)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->load(QUrl(QStringLiteral("qrc:/scenes/") + scene));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        kv::loadBrandFonts();
    }

    // The family lookup keeps its answers, but not past a change of the font database.
    void fontFamilyLookupFollowsAddedFonts()
    {
        // One brand font file from the program's own font folder (the test programs sit one level below).
        const QString file =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/fonts/HankenGrotesk_400Regular.ttf");
        const QString brand = QStringLiteral("Hanken Grotesk");
        if (kv::fontFamilyAvailable(brand) || !QFileInfo::exists(file))
            QSKIP("the brand font is already known or not fetched");
        const int id = QFontDatabase::addApplicationFont(file);
        QVERIFY(id >= 0);
        QVERIFY(kv::fontFamilyAvailable(brand));
        QVERIFY(QFontDatabase::removeApplicationFont(id));
        QVERIFY(!kv::fontFamilyAvailable(brand));
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        AppTheme::instance()->setDark(false);
    }

    // Toasts short and long, with and without an action, on a narrow and a wide window: the message wraps
    // within the banner and no QML warning (a binding loop on the message's width) is written.
    void toastsWrapWithoutWarnings_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withAction");
        const QString longText = QStringLiteral("Không thể gửi tệp \"bao-cao-quy-2-ban-cuoi-cung.pdf\" vì kết nối "
                                                "tới máy chủ bị gián đoạn, vui lòng thử lại sau ít phút");
        QTest::newRow("narrow, short") << 360 << QStringLiteral("Đã lưu") << false;
        QTest::newRow("narrow, long") << 360 << longText << false;
        QTest::newRow("narrow, long with action") << 360 << longText << true;
        QTest::newRow("wide, long with action") << 1280 << longText << true;
    }
    void toastsWrapWithoutWarnings()
    {
        QFETCH(int, windowWidth);
        QFETCH(QString, message);
        QFETCH(bool, withAction);
        kv::test::WarningLog warnings;
        QVERIFY(load(QStringLiteral("Gallery.qml")));
        m_window->resize(windowWidth, m_window->height());
        ToastController *toasts = ToastController::instance();
        if (withAction)
            toasts->showAppSuccess(message, QStringLiteral("Mở thư mục"), [] {});
        else
            toasts->showAppError(message);
        QQuickItem *banner = nullptr;
        QTRY_VERIFY((banner = findItem(m_window, QStringLiteral("toastBanner"))));
        QTRY_COMPARE(banner->property("progress").toReal(), 1.0);
        QQuickItem *shown = findItem(banner, QStringLiteral("toastMessage"));
        QCOMPARE(text(shown), message);
        QVERIFY(banner->width() <= banner->property("maxWidth").toReal() + 0.5);
        QVERIFY(shown->property("lineCount").toInt() >= (message.size() > 60 ? 2 : 1));
        toasts->close();
        QTRY_VERIFY(!toasts->isVisible());
        QVERIFY2(warnings.qml().isEmpty(), qPrintable(warnings.qml().join(QLatin1Char('\n'))));
    }

    void gallery_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void gallery()
    {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QVERIFY(load(QStringLiteral("Gallery.qml")));

        // Badges: 0 takes no space, the cap turns into "cap+".
        QQuickItem *zero = findItem(m_window, QStringLiteral("badgeZero"));
        QVERIFY(zero);
        QVERIFY(!zero->isVisible());
        QCOMPARE(zero->width(), 0.0);
        QCOMPARE(text(findItem(findItem(m_window, QStringLiteral("badgeFive")), QStringLiteral("countBadgeText"))), QStringLiteral("5"));
        QCOMPARE(text(findItem(findItem(m_window, QStringLiteral("badgeSix")), QStringLiteral("countBadgeText"))), QStringLiteral("5+"));
        QCOMPARE(text(findItem(findItem(m_window, QStringLiteral("badgeMany")), QStringLiteral("countBadgeText"))), QStringLiteral("99+"));

        // Empty states: framed at least 360 px high; without subtitle and action only the title.
        QQuickItem *framed = findItem(m_window, QStringLiteral("framedEmpty"));
        QVERIFY(framed->height() >= 360 + 40);
        QVERIFY(findItem(framed, QStringLiteral("emptyAction"))->isVisible());
        QQuickItem *plain = findItem(m_window, QStringLiteral("plainEmpty"));
        QCOMPARE(text(findItem(plain, QStringLiteral("emptyTitle"))), QStringLiteral("Không có công việc"));
        QVERIFY(!findItem(plain, QStringLiteral("emptySubtitle"))->isVisible());
        QVERIFY(!findItem(plain, QStringLiteral("emptyAction"))->isVisible());

        // Error view: message and an enabled retry.
        QQuickItem *error = findItem(m_window, QStringLiteral("errorView"));
        QCOMPARE(text(findItem(error, QStringLiteral("errorMessage"))), QStringLiteral("Không tải được dữ liệu"));
        QQuickItem *retry = findItem(error, QStringLiteral("retryButton"));
        QVERIFY(retry->isEnabled());
        QCOMPARE(text(retry), QStringLiteral("Thử lại"));
        click(m_window, retry);
        QCOMPARE(m_window->property("retries").toInt(), 1);

        // Section label: upper-cased, one line, cut with an ellipsis.
        QQuickItem *section = findItem(findItem(m_window, QStringLiteral("sectionLabel")), QStringLiteral("sectionLabelText"));
        QCOMPARE(text(section), QStringLiteral("NHÓM ĐÃ GHIM CỦA PHÒNG KẾ TOÁN TỔNG HỢP"));
        QVERIFY(section->property("truncated").toBool());

        // Avatars: icon on the name's colour; a refused URL shows the initials and opens nothing.
        QQuickItem *an = findItem(m_window, QStringLiteral("avatarAn"));
        QVERIFY(findItem(an, QStringLiteral("avatarIcon"))->isVisible());
        QCOMPARE(an->property("avatarColor").value<QColor>(), QColor(QStringLiteral("#06B6D4")));
        QQuickItem *broken = findItem(m_window, QStringLiteral("avatarBroken"));
        QQuickItem *initials = findItem(broken, QStringLiteral("avatarInitials"));
        QTRY_VERIFY(initials->isVisible());
        QCOMPARE(text(initials), QStringLiteral("ÁD"));
        click(m_window, broken);
        QVERIFY(!m_window->findChild<QObject *>(QStringLiteral("imageViewer")));
        QQuickItem *speaking = findItem(m_window, QStringLiteral("avatarSpeaking"));
        QVERIFY(findItem(speaking, QStringLiteral("speakingRing"))->isVisible());
        click(m_window, speaking);
        QCOMPARE(m_window->property("avatarTaps").toInt(), 1);
        QVERIFY(!m_window->findChild<QObject *>(QStringLiteral("imageViewer")));

        // Emoji text: markup from outside is shown, not obeyed.
        const QString styled = text(findItem(m_window, QStringLiteral("emojiText")));
        QVERIFY(styled.contains(QStringLiteral("&lt;b&gt;")));
        QVERIFY(!styled.contains(QStringLiteral("<b>")));

        QImage grab = m_window->grabWindow();
        QVERIFY(!grab.isNull());
        kv::test::saveArtifact(grab, QStringLiteral("kit_gallery_%1.png").arg(suffix));
        QCOMPARE(grab.pixelColor(4, 4), AppTheme::instance()->pageBackground());

        // A toast with an action, then an error toast replacing it.
        ToastController *toasts = ToastController::instance();
        QVERIFY(toasts->hasHost());
        int opened = 0;
        toasts->showAppSuccess(QStringLiteral("Đã tải xuống tệp đính kèm"), QStringLiteral("Mở thư mục"),
                               [&opened] { ++opened; });
        QQuickItem *banner = nullptr;
        QTRY_VERIFY((banner = findItem(m_window, QStringLiteral("toastBanner"))));
        QTRY_COMPARE(banner->property("progress").toReal(), 1.0);
        QCOMPARE(text(findItem(banner, QStringLiteral("toastMessage"))), QStringLiteral("Đã tải xuống tệp đính kèm"));
        QQuickItem *action = findItem(banner, QStringLiteral("toastAction"));
        QVERIFY(action->isVisible());
        // The toast is in the window's overlay layer, above dialogs; with none shown that layer is empty
        // and down (up, the controls look up the item under every wheel notch).
        QQuickItem *layer = banner;
        while (layer && QByteArray(layer->metaObject()->className()) != "QQuickOverlay")
            layer = layer->parentItem();
        QVERIFY(layer && layer->isVisible());
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("kit_toast_%1.png").arg(suffix));
        click(m_window, action);
        QCOMPARE(opened, 1);

        toasts->showAppError(QStringLiteral("Không thể gửi tin nhắn"));
        QTRY_COMPARE(countInItems(m_window->contentItem(), QStringLiteral("toastBanner")), 1);
        banner = findItem(m_window, QStringLiteral("toastBanner"));
        QCOMPARE(text(findItem(banner, QStringLiteral("toastMessage"))), QStringLiteral("Không thể gửi tin nhắn"));
        QVERIFY(!findItem(banner, QStringLiteral("toastAction"))->isVisible());
        QTRY_COMPARE(banner->property("progress").toReal(), 1.0);
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("kit_toast_error_%1.png").arg(suffix));
        toasts->close();
        QTRY_VERIFY(!toasts->isVisible());
        QTRY_VERIFY(!layer->isVisible());

        // Confirm: the confirm button answers true; a tap outside answers false.
        const QPoint corner(2, m_window->height() - 2); // page background, far from the dialog
        const int pageLightness = m_window->grabWindow().pixelColor(corner).lightness();
        QList<bool> answers;
        ConfirmOptions destructive;
        destructive.destructive = true;
        DialogController::instance()->showAppConfirm(QStringLiteral("Xoá"), QStringLiteral("Tin nhắn sẽ bị xoá với mọi người."),
                                                     QStringLiteral("Xoá tin nhắn?"), destructive,
                                                     [&answers](bool ok) { answers << ok; });
        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = findItem(m_window, QStringLiteral("confirmTitle"))) && title->isVisible());
        QCOMPARE(text(title), QStringLiteral("Xoá tin nhắn?"));
        QQuickItem *confirm = findItem(m_window, QStringLiteral("confirmButton"));
        QQuickItem *cancel = findItem(m_window, QStringLiteral("cancelButton"));
        QCOMPARE(text(confirm), QStringLiteral("Xoá"));
        QCOMPARE(text(cancel), QStringLiteral("Huỷ"));
        QVERIFY(confirm->isEnabled() && cancel->isEnabled());
        QTest::qWait(250); // let the open transition finish before grabbing
        const QImage withDialog = m_window->grabWindow();
        kv::test::saveArtifact(withDialog, QStringLiteral("kit_confirm_%1.png").arg(suffix));
        // The page behind a dialog is dimmed darker, in the dark theme too.
        QVERIFY2(withDialog.pixelColor(corner).lightness() < pageLightness,
                 qPrintable(QStringLiteral("%1 → %2").arg(pageLightness).arg(withDialog.pixelColor(corner).lightness())));
        click(m_window, confirm);
        QTRY_COMPARE(answers, QList<bool>{true});

        DialogController::instance()->showAppConfirm(QStringLiteral("Rời nhóm"), QStringLiteral("?"),
                                                     QStringLiteral("Rời nhóm?"), {},
                                                     [&answers](bool ok) { answers << ok; });
        QTRY_VERIFY(findItem(m_window, QStringLiteral("confirmTitle")) && findItem(m_window, QStringLiteral("confirmTitle"))->isVisible());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(answers, (QList<bool>{true, false}));
    }

    // A one-line emoji text is cut with an ellipsis even when the text holds line breaks (a chat
    // preview of a message of several lines ran past its row, under the unread badge).
    void oneLineEmojiTextIsCutAtItsWidth_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("one line") << QStringLiteral("An: 📄 Bạn được chia sẻ tài liệu Báo cáo tuần 2 của phòng");
        QTest::newRow("line breaks") << QStringLiteral("An: 📄 Bạn được chia sẻ tài liệu \"Báo cáo tuần 2\"\nMở: đường dẫn");
        QTest::newRow("break after a short first line") << QStringLiteral("An:\r\n📄 Bạn được chia sẻ tài liệu Báo cáo tuần 2 của phòng");
    }
    void oneLineEmojiTextIsCutAtItsWidth()
    {
        QFETCH(QString, plain);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrovane.Widgets\n"
                          "EmojiText { width: 160; height: 20; wrapMode: Text.NoWrap; maximumLineCount: 1 }",
                          QUrl());
        std::unique_ptr<QObject> text(component.create());
        QVERIFY2(text, qPrintable(component.errorString()));
        text->setProperty("plainText", plain);
        QVERIFY(text->property("truncated").toBool());
        QCOMPARE(text->property("lineCount").toInt(), 1);
        QVERIFY(text->property("contentWidth").toReal() <= 160.5);
    }

    // A list repainted whole as it moves shows what a window without the area, drawn afresh at the
    // same place, shows: the area itself draws nothing and leaves nothing of the rows' old places.
    void repaintAreaDrawsNothing()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        auto open = [&](bool withArea) {
            QQmlComponent component(&engine);
            component.setData(QByteArray("import QtQuick\nimport Kestrovane.Widgets\n"
                                         "Window { width: 200; height: 200; visible: true; color: 'white'\n"
                                         "  property alias list: list\n"
                                         "  Rectangle { anchors.fill: parent; anchors.margins: 20; color: '#3050a0' }\n"
                                         "  ListView { id: list; anchors.fill: parent; anchors.margins: 20; clip: true; model: 200\n")
                                  + (withArea ? "    RepaintArea { parent: list.contentItem; z: 100; y: list.originY - list.height\n"
                                                "      width: list.width; height: list.contentHeight + 2 * list.height }\n"
                                              : "")
                                  + "    delegate: Rectangle { required property int index; width: 40 + index % 7 * 15\n"
                                    "      height: 17; x: index % 3 * 20; color: index % 2 ? '#e04030' : '#40c060' } } }",
                              QUrl());
            std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
            if (!window)
                qWarning() << component.errorString();
            return window;
        };
        const std::unique_ptr<QQuickWindow> moved = open(true);
        QVERIFY(moved);
        QVERIFY(QTest::qWaitForWindowExposed(moved.get()));
        auto *list = moved->property("list").value<QQuickItem *>();
        for (int step = 1; step <= 12; ++step) {
            list->setProperty("contentY", step * 23.5);
            (void)moved->grabWindow(); // a frame drawn over the last one
        }
        const std::unique_ptr<QQuickWindow> fresh = open(false);
        QVERIFY(fresh);
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        fresh->property("list").value<QQuickItem *>()->setProperty("contentY", 12 * 23.5);
        QCOMPARE(moved->grabWindow(), fresh->grabWindow());
    }

    // An item that keeps its patches' nodes and is given other patches (other kinds, places and
    // pictures, fewer of them) shows what an item given those patches from the start shows.
    void keptPatchNodesShowTheNewPatches()
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(300, 120);
        auto *kept = new PatchesItem(window.contentItem());
        auto *fresh = new PatchesItem(window.contentItem());
        for (PatchesItem *item : {kept, fresh})
            item->setSize(QSizeF(150, 120));
        fresh->setX(150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // In place: a nine-patch and a picture; a picture becomes a nine-patch; the last one goes.
        const std::vector<PaintedPatch> before{box(QRectF(4, 4, 100, 40), Qt::red, 8),
                                               box(QRectF(10, 50, 30, 30), Qt::blue, 0),
                                               box(QRectF(50, 50, 30, 30), Qt::green, 0),
                                               box(QRectF(90, 50, 30, 30), Qt::black, 0)};
        const std::vector<PaintedPatch> after{box(QRectF(8, 60, 120, 50), QColor(0x7c, 0x3a, 0xed), 8),
                                              box(QRectF(20, 10, 40, 20), QColor(0xd9, 0x77, 0x06), 0),
                                              box(QRectF(70, 8, 60, 40), QColor(0x0e, 0x9f, 0x5d), 8)};
        kept->show(before);
        (void)window.grabWindow();
        kept->show(after);
        fresh->show(after);
        const QImage shown = window.grabWindow();
        QCOMPARE(shown.copy(0, 0, 150, 120), shown.copy(150, 0, 150, 120));
    }

    // The loading rows and the error view make their content only while they show, and make it again
    // when they show once more.
    void stateViewsAreMadeWhileShown()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrovane.Widgets\n"
                          "Window { width: 400; height: 400; visible: true\n"
                          "  SkeletonList { objectName: 'skeleton'; width: 400; height: 200; visible: false }\n"
                          "  ErrorView { objectName: 'error'; y: 200; width: 400; height: 200; visible: false;"
                          " message: 'Không tải được' } }",
                          QUrl());
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem *skeleton = findItem(window.get(), QStringLiteral("skeleton"));
        QQuickItem *error = findItem(window.get(), QStringLiteral("error"));
        QObject *rows = skeleton->findChild<QObject *>(QStringLiteral("skeletonRows"));
        QVERIFY(rows);
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(rows->property("count").toInt(), 0);
            QCOMPARE(findItem(error, QStringLiteral("errorMessage")), nullptr);
            QCOMPARE(error->implicitHeight(), 0.0);
            skeleton->setVisible(true);
            error->setVisible(true);
            QCOMPARE(rows->property("count").toInt(), 9);
            QCOMPARE(text(findItem(error, QStringLiteral("errorMessage"))), QStringLiteral("Không tải được"));
            QVERIFY(findItem(error, QStringLiteral("retryButton")));
            QVERIFY(error->implicitHeight() > 100);
            skeleton->setVisible(false);
            error->setVisible(false);
        }
    }

    // A dashed outline: dashes along its edge and nothing inside, at its new edge once resized, and
    // nothing at all (and no error) when it is smaller than its stroke.
    void dashedOutlineFollowsItsEdge()
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(240, 160);
        auto *outline = new DashedOutline(window.contentItem());
        outline->setProperty("color", QColor(Qt::black));
        outline->setProperty("lineWidth", 2.0);
        outline->setProperty("dash", 6.0);
        outline->setProperty("gap", 5.0);
        outline->setProperty("radius", 8.0);
        outline->setPosition(QPointF(20, 20));
        outline->setSize(QSizeF(200, 120));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto dark = [](const QImage &image, int y, int from, int to) {
            int n = 0;
            for (int x = from; x < to; ++x)
                n += qGray(image.pixel(x, y)) < 128;
            return n;
        };
        QImage shot = window.grabWindow();
        const int top = dark(shot, 20, 40, 200);
        QVERIFY2(top > 50 && top < 110, qPrintable(QString::number(top))); // dashes and gaps, about 6 to 5
        QVERIFY(dark(shot, 138, 40, 200) > 50);                            // the bottom edge
        QCOMPARE(dark(shot, 80, 25, 215), 0);                               // nothing inside
        outline->setSize(QSizeF(100, 60));
        shot = window.grabWindow();
        QCOMPARE(dark(shot, 20, 125, 240), 0);
        QVERIFY(dark(shot, 78, 30, 110) > 20);
        for (const QSizeF size : {QSizeF(1, 1), QSizeF(40, 0.5), QSizeF(0, 0)}) {
            outline->setSize(size);
            shot = window.grabWindow();
            for (int y = 0; y < 160; ++y)
                QCOMPARE(dark(shot, y, 0, 240), 0);
        }
    }

    // A tooltip is made the first time it shows, over the item it is declared in, and then follows
    // its text and its visibility; it takes no place among a row's items.
    void toolTipIsMadeOnFirstShow()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrovane.Widgets\n"
                          "Window { width: 200; height: 100; visible: true\n"
                          "  Row { objectName: 'row'; x: 120; y: 50\n"
                          "    MouseArea { objectName: 'area'; width: 60; height: 40; hoverEnabled: true\n"
                          "      AppToolTip { objectName: 'tip'; text: 'Gợi ý'; delay: 0; visible: parent.containsMouse } }\n"
                          "    Rectangle { objectName: 'next'; width: 30; height: 40 } } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *area = findItem(window->contentItem(), QStringLiteral("area"));
        QVERIFY(area);
        QCOMPARE(findItem(window->contentItem(), QStringLiteral("next"))->x(), 60.0);
        QObject *tip = area->findChild<QObject *>(QStringLiteral("tip"));
        QVERIFY(tip);
        QCOMPARE(tip->property("popup").value<QObject *>(), nullptr);

        QTest::mouseMove(window, QPoint(140, 70));
        QTRY_VERIFY(tip->property("popup").value<QObject *>());
        QObject *popup = tip->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("visible").toBool());
        QCOMPARE(popup->property("parent").value<QQuickItem *>(), area);
        QCOMPARE(popup->property("text").toString(), QStringLiteral("Gợi ý"));
        tip->setProperty("text", QStringLiteral("Gợi ý khác"));
        QCOMPARE(popup->property("text").toString(), QStringLiteral("Gợi ý khác"));

        QTest::mouseMove(window, QPoint(10, 10));
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(tip->property("popup").value<QObject *>(), popup); // made once

        // Shown from the start (a literal, set before the tooltip has its item): it shows all the same.
        QQmlComponent shown(&engine);
        shown.setData("import QtQuick\nimport Kestrovane.Widgets\n"
                      "Window { width: 200; height: 100; visible: true\n"
                      "  Item { objectName: 'host'; width: 60; height: 40\n"
                      "    AppToolTip { objectName: 'tip'; text: 'Luôn hiện'; delay: 0; visible: true } } }",
                      QUrl());
        std::unique_ptr<QObject> shownRoot(shown.create());
        QVERIFY2(shownRoot, qPrintable(shown.errorString()));
        QObject *always = shownRoot->findChild<QObject *>(QStringLiteral("tip"));
        QVERIFY(always);
        QVERIFY(always->property("popup").value<QObject *>());
        QTRY_VERIFY(always->property("popup").value<QObject *>()->property("visible").toBool());
    }

    // A picture decodes off the interface thread at the width asked for; when the source changes
    // while an earlier one is still on its way, the latest source is what shows.
    void circleImageShowsTheLatestSource()
    {
        QTemporaryDir dir;
        const auto picture = [&](const QString &name, QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            const QString path = dir.filePath(name);
            image.save(path, "JPG");
            return QUrl::fromLocalFile(path);
        };
        const QUrl wide = picture(QStringLiteral("wide.jpg"), QSize(6400, 1600));
        const QUrl tall = picture(QStringLiteral("tall.jpg"), QSize(400, 1600));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrovane.Widgets\nCircleImage { width: 40; height: 40; decodeWidth: 100 }",
                           QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("source", wide);
        QTest::qWait(5); // read, and its decode begun
        image->setProperty("source", tall);
        QTRY_COMPARE(image->property("status").toInt(), 2); // Ready
        QCOMPARE(image->property("imageSize").toSize(), QSize(100, 400));
        QTest::qWait(100); // the first decode, had it been kept, would have landed by now
        QCOMPARE(image->property("imageSize").toSize(), QSize(100, 400));

        image->setProperty("source", QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.jpg"))));
        QTRY_COMPARE(image->property("status").toInt(), 3); // Error
    }

    void adaptiveSheet_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide 1280x800") << QSize(1280, 800) << true;
        QTest::newRow("narrow 600x900") << QSize(600, 900) << false;
    }
    void adaptiveSheet()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        QVERIFY(load(QStringLiteral("SheetScene.qml")));
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);

        QMetaObject::invokeMethod(m_window, "openSheet", Q_ARG(QVariant, true));
        QObject *sheet = m_window->property("sheet").value<QObject *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("wide").toBool(), wide);
        const qreal w = sheet->property("width").toReal();
        const qreal h = sheet->property("height").toReal();
        if (wide) {
            QCOMPARE(w, 420.0);
            QCOMPARE(h, 0.85 * size.height()); // no dialogMaxHeight: 85 % of the window
        } else {
            QCOMPARE(w, qreal(size.width()));
            QCOMPARE(sheet->property("y").toReal() + h, qreal(size.height()));
        }
        kv::test::saveArtifact(m_window->grabWindow(),
                               QStringLiteral("kit_sheet_%1.png").arg(wide ? QStringLiteral("wide") : QStringLiteral("narrow")));
        QMetaObject::invokeMethod(sheet, "close");
        // Dismissed without a value: the callback gets undefined.
        QTRY_VERIFY(!m_window->property("lastResult").isValid());

        // A choice inside the sheet closes it with a value.
        QMetaObject::invokeMethod(m_window, "openSheet", Q_ARG(QVariant, false));
        QQuickItem *choice = nullptr;
        QTRY_VERIFY((choice = findItem(m_window, QStringLiteral("sheetChoice"))) && choice->isVisible());
        QTest::qWait(200);
        // Reached by the keyboard, a dialog button shows its ring.
        choice->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem *ring = findItem(choice, QStringLiteral("focusRing"));
        QVERIFY(ring);
        QTRY_VERIFY(ring->isVisible());
        click(m_window, choice);
        QTRY_COMPARE(m_window->property("lastResult").toInt(), 60);
    }
};

QTEST_MAIN(TestKitViews)
#include "tst_kit_views.moc"
