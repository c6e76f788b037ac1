// The incoming-call page as an.nguyen meets it in the main window: the caller and the kind of call over
// the backdrop, the ring, back refused, "Nghe" answering and handing over to "/call", "Từ chối", and the
// page closing by itself when the call ends, is answered elsewhere or rings 45 s unanswered. Grabs are
// kept as test artefacts.
#include "app/secondary_windows.h"
#include "call_view_fixture.h"
#include "features/calls/incoming/incoming_call_controller.h"
#include "features/calls/providers/call_providers.h"
#include "features/calls/sound/ringtone_service.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "seed_ids.h"
#include "services/push/push_service.h"
#include "utils/clock.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QWindow>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestIncomingCallView : public QObject, protected test::CallViewFixture
{
    Q_OBJECT

    IncomingCallViewController *state() const
    {
        QQuickItem *page = one(u"incomingCallPage"_s);
        return page ? page->findChild<IncomingCallViewController *>(u"incomingCallState"_s) : nullptr;
    }

    QString place(const QString &groupId, const QString &type = u"voice"_s)
    {
        QJsonValue answer;
        m_backend.call("POST", u"/functions/v1/dev-place-call"_s, m_backend.tokenOf(u"binh.tran"_s),
                       QJsonObject{{u"group_id"_s, groupId}, {u"call_type"_s, type}}, &answer);
        return answer[u"call_id"_s].toString();
    }
    QString callStatus(const QString &id)
    {
        return m_backend.getAsService(u"/rest/v1/calls?id=eq."_s + id).toArray().at(0)[u"status"_s].toString();
    }
    QString ownStatus(const QString &id)
    {
        return m_backend.getAsService(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + test::seed::kAdminId)
            .toArray().at(0)[u"status"_s].toString();
    }
    // Opens the page for the call as a notification click does (unless the call's announcement opened it
    // already, the window being in front); true once it rings with the call loaded.
    bool open(const QString &id, bool waitLoaded = true)
    {
        if (!PushService::shownIncomingCallIds().contains(id)) {
            PushService::shownIncomingCallIds().insert(id);
            router()->push(u"/call/incoming/"_s + id);
        }
        if (!QTest::qWaitFor([&] { return state() != nullptr; }, 10000))
            return false;
        return !waitLoaded || QTest::qWaitFor([&] { return state() && state()->loaded(); }, 10000);
    }
    bool closed() { return QTest::qWaitFor([&] { return one(u"incomingCallPage"_s) == nullptr; }, 10000); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startApp());
    }
    void init()
    {
        QVERIFY(beginCase());
    }
    void cleanup()
    {
        router()->go(u"/chat"_s);
        QTest::qWait(100);
        setClock(nullptr);
        RingtoneService::instance().stop();
    }
    void cleanupTestCase()
    {
        m_window = nullptr;
        m_app.reset();
        shutdownSecondaryWindows(); // the media window warmed up after sign-in
    }

    void ringingGroupCallAndAnswer()
    {
        // The board group without a name.
        m_backend.call("PATCH", u"/rest/v1/groups?id=eq."_s + test::seed::kBoardGroup, m_backend.serviceRoleToken(),
                       QJsonObject{{u"name"_s, u""_s}});
        const QString id = place(test::seed::kBoardGroup);
        QVERIFY(open(id));
        QCOMPARE(textOf(u"incomingName"_s), u"Trần Thị Bình"_s);
        QCOMPARE(textOf(u"incomingSubtitle"_s), u"📞 Cuộc gọi thoại đến · nhóm"_s);
        QVERIFY(RingtoneService::instance().isPlaying());
        QVERIFY(one(u"acceptButton"_s) && one(u"declineButton"_s));
        grab(u"incoming_call_group.png"_s);

        // Back does nothing while it rings.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::keyClick(m_window, Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(m_window, Qt::BackButton, {}, QPoint(10, 10));
        QTest::qWait(50);
        QVERIFY(one(u"incomingCallPage"_s));

        // "Nghe" then "Từ chối": only the answer goes out.
        click(u"acceptButton"_s);
        if (one(u"declineButton"_s))
            click(u"declineButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), u"/call"_s, 10000);
        QVERIFY(!RingtoneService::instance().isPlaying());
        QCOMPARE(ownStatus(id), u"joined"_s);
        QCOMPARE(callStatus(id), u"active"_s);
        QVERIFY(!PushService::shownIncomingCallIds().contains(id));
        QTRY_VERIFY_WITH_TIMEOUT(callWindowShown(), 10000); // the answered call opens the call window
        awaitDone();
    }

    // No engine on this machine can carry the call: "Nghe" says so on the page and answers nothing, so the
    // call rings on for the others.
    void answerWithoutAnEngineSaysWhy()
    {
        const QString id = place(test::seed::kBoardGroup);
        QVERIFY(open(id));
        setRtcEngineFactory({});
        click(u"acceptButton"_s);
        QTest::qWait(200);
        m_engines = test::FakeRtcWorld::install();
        QVERIFY(one(u"incomingCallPage"_s));
        QVERIFY(textOf(u"incomingNotice"_s).contains(u"chưa nghe được cuộc gọi"_s));
        QVERIFY(one(u"incomingNotice"_s)->isVisible());
        QVERIFY(!RingtoneService::instance().isPlaying());
        QCOMPARE(router()->currentPath(), u"/call/incoming/"_s + id);
        QCOMPARE(ownStatus(id), u"ringing"_s);
        QCOMPARE(callStatus(id), u"ringing"_s);
        grab(u"incoming_call_no_engine.png"_s);
        click(u"declineButton"_s);
        QVERIFY(closed());
    }

    void declineOneToOne()
    {
        const QString id = place(test::seed::kDmAnBinh, u"video"_s);
        QVERIFY(open(id));
        QCOMPARE(textOf(u"incomingSubtitle"_s), u"📹 Cuộc gọi video đến"_s);
        grab(u"incoming_call_direct.png"_s);
        click(u"declineButton"_s);
        QVERIFY(closed());
        QCOMPARE(ownStatus(id), u"declined"_s);
        QCOMPARE(callStatus(id), u"declined"_s);
        QVERIFY(!RingtoneService::instance().isPlaying());
    }

    void closesByItself_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("ownAfter");
        QTest::newRow("cancelled before opening") << u"cancelled"_s << u"ringing"_s;
        QTest::newRow("ended while ringing") << u"ended later"_s << u"ringing"_s;
        QTest::newRow("answered on another device") << u"elsewhere"_s << u"joined"_s;
        QTest::newRow("45 s without an answer") << u"timeout"_s << u"missed"_s;
    }
    void closesByItself()
    {
        QFETCH(QString, how);
        QFETCH(QString, ownAfter);
        const QString id = place(test::seed::kDmAnBinh);
        const QString binh = m_backend.tokenOf(u"binh.tran"_s);
        if (how == u"cancelled"_s) {
            m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, binh, QJsonObject{{u"status"_s, u"cancelled"_s}});
            QVERIFY(open(id, false));
        } else {
            QVERIFY(open(id));
            QTest::qWait(500); // its channel is joined
            if (how == u"ended later"_s)
                m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, binh, QJsonObject{{u"status"_s, u"cancelled"_s}});
            else if (how == u"elsewhere"_s)
                m_backend.call("PATCH", u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + test::seed::kAdminId,
                               m_backend.tokenOf(u"an.nguyen"_s), QJsonObject{{u"status"_s, u"joined"_s}});
            else {
                m_fake.advance(44000);
                QVERIFY(one(u"incomingCallPage"_s));
                m_fake.advance(1000);
            }
        }
        QVERIFY(closed());
        QVERIFY(!RingtoneService::instance().isPlaying());
        QVERIFY(!PushService::shownIncomingCallIds().contains(id));
        QTRY_COMPARE_WITH_TIMEOUT(ownStatus(id), ownAfter, 5000);
    }

    // A call that ends under another call's page takes only its own page away: the page over it, still
    // ringing, stays in front.
    void aCallEndingUnderAnotherLeavesTheOther()
    {
        const auto locations = [this] {
            QStringList out;
            for (const RouteEntry &e : router()->stack())
                out << e.location;
            return out;
        };
        const QString first = place(test::seed::kDmAnBinh);
        QVERIFY(open(first));
        const QString second = place(test::seed::kBoardGroup);
        if (!PushService::shownIncomingCallIds().contains(second)) {
            PushService::shownIncomingCallIds().insert(second);
            router()->push(u"/call/incoming/"_s + second);
        }
        QTRY_COMPARE_WITH_TIMEOUT(locations().mid(locations().size() - 2),
                                  (QStringList{u"/call/incoming/"_s + first, u"/call/incoming/"_s + second}), 10000);
        QTest::qWait(500); // the pages' channels are joined
        m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + first, m_backend.tokenOf(u"binh.tran"_s),
                       QJsonObject{{u"status"_s, u"cancelled"_s}});
        QTRY_VERIFY_WITH_TIMEOUT(!locations().contains(u"/call/incoming/"_s + first), 10000);
        QCOMPARE(locations().last(), u"/call/incoming/"_s + second);
        // The first page's view goes on a later turn of the loop.
        QTRY_VERIFY_WITH_TIMEOUT(state() && state()->callId() == second, 10000);
        QVERIFY(one(u"acceptButton"_s));
    }

    void answerBeforeLoadingDoesNothing()
    {
        IncomingCallViewController unloaded;
        unloaded.setCallId(u"x"_s);
        unloaded.accept();
        unloaded.decline();
        QVERIFY(!unloaded.acting());
        QCOMPARE(unloaded.displayName(), u"Cuộc gọi đến"_s);
        QCOMPARE(unloaded.subtitle(), u"📞 Cuộc gọi thoại đến"_s);
    }

    void rippleRings()
    {
        const QString id = place(test::seed::kDmAnBinh);
        QVERIFY(open(id));
        QQuickItem *ripple = one(u"incomingRipple"_s);
        QVERIFY(ripple);
        ripple->setProperty("active", false);
        ripple->setProperty("value", 0.0);
        const auto ring = [ripple](const QString &name) -> QQuickItem * {
            for (QQuickItem *child : ripple->childItems())
                if (child->objectName() == name)
                    return child;
            return nullptr;
        };
        QQuickItem *ring0 = ring(u"rippleRing0"_s);
        QQuickItem *ring1 = ring(u"rippleRing1"_s);
        QVERIFY(ring0 && ring1);
        QVERIFY(!ring0->isVisible());
        QCOMPARE(ring0->width(), 132.0);
        QCOMPARE(ring0->scale(), 1.0);
        QCOMPARE(ring0->opacity(), 0.35);
        QCOMPARE(ring1->scale(), 1.3);
        QVERIFY(qAbs(ring1->opacity() - 0.35 * 2 / 3) < 1e-6);
        ripple->setProperty("active", true);
        QVERIFY(ring1->isVisible());
    }

private:
    // The accepted call ends (nobody joins it within 20 s) so the next case starts without one; its end
    // screen is dismissed, which closes the call window again.
    void awaitDone()
    {
        m_fake.advance(20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->scope().container().read(activeCallProvider)->state(), 10000);
        m_app->scope().container().read(callEndedStateProvider)->setState(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!callWindowShown(), 10000);
    }
    // The call window (its own engine, on top of the main window) is on screen.
    static bool callWindowShown()
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->title() == u"Cuộc gọi"_s)
                return (w->flags() & Qt::WindowStaysOnTopHint) != 0;
        }
        return false;
    }
};

QTEST_MAIN(TestIncomingCallView)
#include "tst_incoming_call_view.moc"
