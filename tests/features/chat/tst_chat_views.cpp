// The chat module's handles for views: what they do beyond handing over their provider's object, how
// much of a long text the bubbles draw, and how a bubble's ground and its time are drawn.
#include "test_env.h"

#include "features/chat/bubbles/bubble_shape.h"
#include "features/chat/bubbles/bubble_stamp.h"
#include "features/chat/bubbles/chat_text.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/views/chat_watches.h"
#include "state/provider_scope.h"
#include "utils/text/message_size.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;

class TestChatViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    // The list's notices are shown as the global snack, once, however many views watch the list.
    void listNoticesReachTheGlobalSnackOnce()
    {
        ProviderScope scope;
        QQmlEngine engine;
        ProviderWatch::setScope(&engine, &scope);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Kestrovane.Chat\n"
                          "QtObject { property MessagesWatch a: MessagesWatch { groupId: \"g1\" }\n"
                          "property MessagesWatch b: MessagesWatch { groupId: \"g1\" } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *watch = root->property("a").value<MessagesWatch *>();
        QVERIFY(watch && watch->value());

        ToastController *toasts = ToastController::instance();
        toasts->attachMessenger(); // the window's snack bar
        const int before = toasts->snackSerial();
        const QString notice = QStringLiteral("Không thả được cảm xúc, thử lại nhé.");
        Q_EMIT watch->value()->snackRequested(notice);
        QCOMPARE(toasts->snackMessage(), notice);
        QCOMPARE(toasts->snackSerial(), before + 1);
        toasts->detachMessenger();
    }

    // A received text over 256 KiB is drawn cut, ending in "…", plain or HTML; a shorter one whole.
    void aLongTextIsDrawnCut()
    {
        const QString text = QStringLiteral("ă").repeated(kMaxDrawnBytes / 2 + 10);
        const QString html = QStringLiteral("<p>") + text + QStringLiteral("</p>");
        for (const QString &drawn : {ChatText::instance()->messageHtml(text, false, 15), ChatText::instance()->htmlBody(html)}) {
            QVERIFY(drawn.contains(QStringLiteral("…")));
            QVERIFY(drawn.count(QStringLiteral("ă")) <= kMaxDrawnBytes / 2);
            QVERIFY(drawn.count(QStringLiteral("ă")) > kMaxDrawnBytes / 2 - 10);
        }
        const QString whole = ChatText::instance()->messageHtml(text.left(100), false, 15);
        QVERIFY(!whole.contains(QStringLiteral("…")));
        QCOMPARE(whole.count(QStringLiteral("ă")), 100);
    }

    // A bubble's ground on a white window, read back pixel by pixel: the large corners, the run's small
    // ones, the shadow's lower edge, the outline of a bare picture and a forwarded body's bar. The box
    // is 120 × 50 at (20, 20).
    void bubbleShapeDrawsItsGround_data()
    {
        QTest::addColumn<int>("runCorners");
        QTest::addColumn<bool>("outlined");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<qreal>("shift"); // the box moved right by a part of a pixel
        const QColor fill(40, 120, 220), shadow(90, 90, 90), bar(200, 30, 30), border(0, 0, 0);
        const QColor white(Qt::white);
        QTest::newRow("centre") << 0 << false << QPoint(80, 30) << fill << 0.0;
        QTest::newRow("middle of the left edge") << 0 << false << QPoint(20, 45) << fill << 0.0;
        QTest::newRow("large corner left out") << 0 << false << QPoint(21, 21) << white << 0.0;
        QTest::newRow("large corner at the bottom right left out") << 0 << false << QPoint(138, 69) << white << 0.0;
        QTest::newRow("run corner filled") << int(BubbleShape::TopLeft) << false << QPoint(22, 22) << fill << 0.0;
        QTest::newRow("other corners stay large") << int(BubbleShape::TopLeft) << false << QPoint(138, 21) << white << 0.0;
        QTest::newRow("shadow under the box") << 0 << false << QPoint(80, 70) << shadow << 0.0;
        QTest::newRow("nothing under the shadow") << 0 << false << QPoint(80, 71) << white << 0.0;
        QTest::newRow("forwarded bar") << 0 << false << QPoint(33, 45) << bar << 0.0;
        QTest::newRow("outline") << 0 << true << QPoint(80, 20) << border << 0.0;
        QTest::newRow("outline's side") << 0 << true << QPoint(139, 45) << border << 0.0;
        QTest::newRow("inside the outline") << 0 << true << QPoint(80, 30) << white << 0.0;
        QTest::newRow("no shadow under the outline") << 0 << true << QPoint(80, 70) << white << 0.0;
        QTest::newRow("no seam beside a corner off the pixel grid") << 0 << false << QPoint(128, 24) << fill << 0.5;
    }

    void bubbleShapeDrawsItsGround()
    {
        QFETCH(int, runCorners);
        QFETCH(bool, outlined);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        QFETCH(qreal, shift);
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(200, 120);
        auto *shape = new BubbleShape(window.contentItem());
        shape->setPosition(QPointF(20 + shift, 20 + shift));
        shape->setSize(QSizeF(120, outlined ? 50 : 51));
        shape->setRadius(12);
        shape->setRunRadius(4);
        shape->setRunCorners(runCorners);
        if (outlined) {
            shape->setBorderWidth(1);
            shape->setBorderColor(QColor(0, 0, 0));
        } else {
            shape->setShadowOffset(1);
            shape->setShadowColor(QColor(90, 90, 90));
            shape->setColor(QColor(40, 120, 220));
            shape->setBar(QRectF(12, 10, 3, 30));
            shape->setBarColor(QColor(200, 30, 30));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        const QColor got = image.pixelColor(at);
        const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
        QVERIFY2(near(got.red(), expected.red()) && near(got.green(), expected.green()) && near(got.blue(), expected.blue()),
                 qPrintable(QStringLiteral("%1 instead of %2").arg(got.name(), expected.name())));
    }

    // The time under a bubble with the sent mark before it: the mark takes its size and a 3 px gap
    // on the left, and a stamp that goes to another message (a reused row) draws the new time.
    void bubbleStampDrawsTheTimeAndItsMark()
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(120, 60);
        auto *stamp = new BubbleStamp(window.contentItem());
        stamp->setPosition(QPointF(10, 10));
        QFont font;
        font.setPixelSize(11);
        stamp->setFont(font);
        stamp->setColor(Qt::black);
        stamp->setText(QStringLiteral("09:41"));
        const qreal bare = stamp->implicitWidth();
        QVERIFY(bare > 10);
        QVERIFY(stamp->implicitHeight() >= 11);
        stamp->setMarkSize(12);
        stamp->setMark(QStringLiteral("check"));
        QCOMPARE(stamp->implicitWidth(), bare + 15);
        stamp->setSize(QSizeF(stamp->implicitWidth(), stamp->implicitHeight()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto inked = [](const QImage &image, const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += qGray(image.pixel(x, y)) < 160;
            return n;
        };
        const QRect mark(10, 10, 12, int(stamp->height()));
        const QRect time(25, 10, int(bare), int(stamp->height()));
        const QImage before = window.grabWindow();
        QVERIFY(inked(before, mark) > 0);
        QVERIFY(inked(before, time) > 5);
        QVERIFY(inked(before, QRect(10, 35, 100, 20)) == 0); // nothing under it

        stamp->setText(QStringLiteral("10:17"));
        QTRY_VERIFY(window.grabWindow().copy(time) != before.copy(time));
        QVERIFY(inked(window.grabWindow(), time) > 5);
    }
};

QTEST_MAIN(TestChatViews)
#include "tst_chat_views.moc"
