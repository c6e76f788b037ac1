#pragma once

#include "app/alerts/alert_payloads.h"
#include "router/app_router.h"
#include "services/sound/sound_fx.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace kv {

// Shared by the two full-window alerts: the router they were pushed on, the router entry that shows
// them (the top page when the screen was created) and the bell glyph.
class AlertScreenBase : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(QObject *router READ routerObject WRITE setRouterObject NOTIFY routerChanged)
    Q_PROPERTY(QString bellGlyph READ bellGlyph CONSTANT)

public:
    explicit AlertScreenBase(QObject *parent = nullptr) : QObject(parent) {}

    QObject *routerObject() const { return m_router; }
    void setRouterObject(QObject *router);
    AppRouter *router() const { return m_router; }
    // The bell-alert glyph of the icon font.
    static QString bellGlyph();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void routerChanged();

protected:
    // Runs once, when the screen has been created (its properties set).
    virtual void created() = 0;
    // The router's top page is this screen's own.
    bool isOnTop() const;
    // Pops this screen when it is the top page; true when it did.
    bool popIfOnTop();

    QPointer<AppRouter> m_router;
    quint64 m_entryKey = 0;
    bool m_created = false;
};

// The urgent alarm: the looping alarm rings from creation until the user dismisses the screen or the
// screen goes. Back navigation is refused; only the button closes it. No haptic engine on desktops, so
// the periodic haptic pulse is left out.
class AlarmScreenController : public kv::AlertScreenBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant payload READ payloadVariant WRITE setPayloadVariant NOTIFY payloadChanged)
    Q_PROPERTY(QString title READ title NOTIFY payloadChanged)
    Q_PROPERTY(QString body READ body NOTIFY payloadChanged)
    Q_PROPERTY(bool dismissing READ dismissing NOTIFY dismissingChanged)

public:
    explicit AlarmScreenController(QObject *parent = nullptr);
    ~AlarmScreenController() override;

    QVariant payloadVariant() const { return QVariant::fromValue(m_payload); }
    void setPayloadVariant(const QVariant &payload);
    const AlarmPayload &payload() const { return m_payload; }
    QString title() const { return m_payload.title; }
    QString body() const { return m_payload.body; }
    bool dismissing() const { return m_dismissing; }

    // Back navigation: refused (false), nothing happens.
    Q_INVOKABLE bool back();
    // "TẮT THÔNG BÁO": stops the alarm, withdraws notification 911, then pops the screen if it is
    // still there. Acts once.
    Q_INVOKABLE void dismiss();
    QCoro::Task<> dismissAsync();

Q_SIGNALS:
    void payloadChanged();
    void dismissingChanged();

protected:
    void created() override;

private:
    AlarmPayload m_payload;
    bool m_dismissing = false;
};

// The buzz: plays the alarm sound once and closes itself after 3 s unless the user acts first. The
// first of "Bỏ qua", "Mở đoạn chat", back navigation or the time-out acts; the others do nothing. No
// haptic engine on desktops, so the haptic pulses are left out.
class BuzzScreenController : public kv::AlertScreenBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant payload READ payloadVariant WRITE setPayloadVariant NOTIFY payloadChanged)
    Q_PROPERTY(QString senderName READ senderName NOTIFY payloadChanged)
    Q_PROPERTY(QString message READ message NOTIFY payloadChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    static constexpr qint64 kAutoCloseMs = 3000;

    explicit BuzzScreenController(QObject *parent = nullptr);
    ~BuzzScreenController() override;

    QVariant payloadVariant() const { return QVariant::fromValue(m_payload); }
    void setPayloadVariant(const QVariant &payload);
    const BuzzPayload &payload() const { return m_payload; }
    QString senderName() const { return m_payload.senderName; }
    // The sender's name and " đang cần bạn trả lời gấp".
    QString message() const;
    bool isClosed() const { return m_closed; }

    // "Bỏ qua", and the time-out: timers off, sound off, the screen popped (once it is the top page
    // again, when another page covers it now).
    Q_INVOKABLE void close();
    // "Mở đoạn chat": what close() does, then go to "/chat" and push the buzz's chat.
    Q_INVOKABLE void openChat();
    // Back navigation is allowed: it closes the screen.
    Q_INVOKABLE bool back();

    const SoundFx &sound() const { return m_sound; }
    bool autoCloseActive() const { return m_autoClose.isActive(); }

Q_SIGNALS:
    void payloadChanged();
    void closedChanged();

protected:
    void created() override;

private:
    bool closeOnce();
    void popWhenOnTop();

    BuzzPayload m_payload;
    SoundFx m_sound;
    Timer m_autoClose;
    bool m_closed = false;
    QMetaObject::Connection m_pendingPop;
};

// Makes "AlarmScreen" and "BuzzScreen" the pages of "/alarm" and "/buzz".
void registerAlertPages();

} // namespace kv
