// The chat module's handles for views: what they do beyond handing over their provider's object, and
// how much of a long text the bubbles draw.
#include "test_env.h"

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
#include <QTest>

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
};

QTEST_MAIN(TestChatViews)
#include "tst_chat_views.moc"
