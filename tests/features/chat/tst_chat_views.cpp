// The chat module's handles for views: what they do beyond handing over their provider's object.
#include "test_env.h"

#include "features/chat/providers/messages_notifier.h"
#include "features/chat/views/chat_watches.h"
#include "state/provider_scope.h"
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
};

QTEST_MAIN(TestChatViews)
#include "tst_chat_views.moc"
