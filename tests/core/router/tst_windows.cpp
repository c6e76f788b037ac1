#include "windows/window_dispatch.h"
#include "windows/window_registry.h"

#include "await_task.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kv::WindowKind)

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dispatchFollowsTheWindowArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<WindowKind>("kind");
        QTest::newRow("media window") << u"{\"type\":\"media_window\"}"_s << QVariant(u"media_window"_s) << WindowKind::Media;
        QTest::newRow("call window") << u"{\"type\":\"call_window\",\"callId\":\"c1\"}"_s << QVariant(u"call_window"_s)
                                     << WindowKind::Call;
        QTest::newRow("another type") << u"{\"type\":\"gallery\"}"_s << QVariant(u"gallery"_s) << WindowKind::Call;
        QTest::newRow("type not text") << u"{\"type\":7}"_s << QVariant() << WindowKind::Call;
        QTest::newRow("no type") << u"{\"id\":1}"_s << QVariant() << WindowKind::Call;
        QTest::newRow("array") << u"[{\"type\":\"media_window\"}]"_s << QVariant() << WindowKind::Call;
        QTest::newRow("not JSON") << u"media_window"_s << QVariant() << WindowKind::Call;
        QTest::newRow("blank") << u" "_s << QVariant() << WindowKind::Call;
        QTest::newRow("empty") << QString() << QVariant() << WindowKind::Main;
    }
    void dispatchFollowsTheWindowArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QVariant, type);
        QFETCH(WindowKind, kind);
        const std::optional<QString> got = subWindowType(argument);
        QCOMPARE(got ? QVariant(*got) : QVariant(), type);
        QCOMPARE(windowKindFor(argument), kind);
    }

    void windowsAreCreatedWithTheirArgument()
    {
        auto &registry = WindowRegistry::instance();
        QSignalSpy created(&registry, &WindowRegistry::windowCreated);
        const qint64 id = registry.createWindow(QJsonObject{{u"type"_s, u"media_window"_s}});
        QVERIFY(id != WindowRegistry::kMainWindowId);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).toLongLong(), id);
        const auto def = registry.window(id);
        QVERIFY(def);
        QCOMPARE(windowKindFor(def->argument), WindowKind::Media);
        QCOMPARE(registry.window(WindowRegistry::kMainWindowId)->argument, QString());
        QVERIFY(registry.windowIds().contains(id));
        registry.closeWindow(id);
        QVERIFY(!registry.window(id));
    }

    void channelCallsAreAnsweredAcrossWindows()
    {
        auto &registry = WindowRegistry::instance();
        const qint64 callWindow = registry.createWindow(QJsonObject{{u"type"_s, u"call_window"_s}});
        WindowChannel mainSide(WindowRegistry::kMainWindowId, u"call_control"_s);
        WindowChannel callSide(callWindow, u"call_control"_s);

        bool insideCall = false;
        callSide.setMethodHandler([&](const WindowCall &call, WindowReply reply) {
            QVERIFY(!insideCall); // never delivered inside the caller's invokeMethod
            if (call.method == u"mute") {
                const bool on = call.arguments.toObject().value(u"on"_s).toBool();
                reply.send(QJsonObject{{u"muted"_s, on}, {u"from"_s, call.fromWindowId}});
            } else if (call.method == u"later") {
                // Answered from a later event, not inside the handler.
                QMetaObject::invokeMethod(qApp, [reply] { reply.send(u"done"_s); }, Qt::QueuedConnection);
            } else if (call.method == u"broken") {
                reply.fail(u"Không thể tắt tiếng"_s);
            }
            // any other method: the reply is dropped unanswered
        });

        insideCall = true;
        auto task = mainSide.invokeMethod(callWindow, u"mute"_s, QJsonObject{{u"on"_s, true}});
        insideCall = false;
        const auto muted = kv::test::awaitTask(std::move(task));
        QVERIFY(muted && muted->ok());
        QCOMPARE(muted->value().toObject().value(u"muted"_s), QJsonValue(true));
        QCOMPARE(muted->value().toObject().value(u"from"_s).toInteger(), WindowRegistry::kMainWindowId);

        const auto later = kv::test::awaitTask(mainSide.invokeMethod(callWindow, u"later"_s));
        QVERIFY(later && later->ok());
        QCOMPARE(later->value(), QJsonValue(u"done"_s));

        const auto failed = kv::test::awaitTask(mainSide.invokeMethod(callWindow, u"broken"_s));
        QVERIFY(failed && !failed->ok());
        QCOMPARE(failed->error().message, u"Không thể tắt tiếng"_s);

        const auto unanswered = kv::test::awaitTask(mainSide.invokeMethod(callWindow, u"unknown"_s));
        QVERIFY(unanswered && !unanswered->ok());
        QCOMPARE(unanswered->error().code, u"no_reply"_s);

        // The other direction, to a channel name the main window does not have.
        const auto noChannel = kv::test::awaitTask(callSide.invokeMethod(WindowRegistry::kMainWindowId, u"other"_s));
        QVERIFY(noChannel && !noChannel->ok());
        QCOMPARE(noChannel->error().code, u"no_handler"_s);

        registry.closeWindow(callWindow);
    }

    void callsFailWhenTheWindowIsGoneOrCloses()
    {
        auto &registry = WindowRegistry::instance();
        WindowChannel mainSide(WindowRegistry::kMainWindowId, u"media"_s);

        const auto missing = kv::test::awaitTask(mainSide.invokeMethod(424242, u"open"_s));
        QVERIFY(missing && !missing->ok());
        QCOMPARE(missing->error().code, u"window_not_found"_s);

        const qint64 media = registry.createWindow(QJsonObject{{u"type"_s, u"media_window"_s}});
        std::optional<WindowReply> kept;
        {
            WindowChannel mediaSide(media, u"media"_s);
            mediaSide.setMethodHandler([&](const WindowCall &, WindowReply reply) { kept = reply; });
            auto pending = mainSide.invokeMethod(media, u"open"_s, QJsonArray{1, 2});
            QTRY_VERIFY(kept.has_value());
            registry.closeWindow(media);
            const auto closed = kv::test::awaitTask(std::move(pending));
            QVERIFY(closed && !closed->ok());
            QCOMPARE(closed->error().code, u"window_closed"_s);
        }
        kept->send(u"late"_s); // a late answer goes nowhere
        kept.reset();

        // A channel destroyed before the call arrives answers nothing.
        const qint64 other = registry.createWindow(QJsonObject{});
        auto *gone = new WindowChannel(other, u"media"_s);
        gone->setMethodHandler([](const WindowCall &, WindowReply reply) { reply.send(); });
        auto task = mainSide.invokeMethod(other, u"open"_s);
        delete gone;
        const auto none = kv::test::awaitTask(std::move(task));
        QVERIFY(none && !none->ok());
        QCOMPARE(none->error().code, u"no_handler"_s);
        registry.closeWindow(other);
    }
};

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
