#include "app/alerts/alert_screen_controllers.h"

#include "app/frame.h"
#include "services/push/push_service.h"
#include "services/sound/alarm_service.h"

#include <QCoreApplication>
#include <QUrl>

namespace kv {

namespace {

constexpr char32_t kBellAlert = 0xF0D59; // bell-alert of the icon font

QString urgentSound()
{
    return QStringLiteral("sounds/urgent.wav");
}

} // namespace

// ---- shared

void AlertScreenBase::setRouterObject(QObject *router)
{
    AppRouter *r = qobject_cast<AppRouter *>(router);
    if (m_router == r)
        return;
    m_router = r;
    Q_EMIT routerChanged();
}

QString AlertScreenBase::bellGlyph()
{
    return QString::fromUcs4(&kBellAlert, 1);
}

void AlertScreenBase::componentComplete()
{
    if (m_created)
        return;
    m_created = true;
    if (m_router && !m_router->stack().isEmpty())
        m_entryKey = m_router->stack().constLast().key;
    created();
}

bool AlertScreenBase::isOnTop() const
{
    return m_router && !m_router->stack().isEmpty() && m_router->stack().constLast().key == m_entryKey;
}

bool AlertScreenBase::popIfOnTop()
{
    if (!isOnTop() || !m_router->canPop())
        return false;
    return m_router->pop();
}

// ---- alarm

AlarmScreenController::AlarmScreenController(QObject *parent) : AlertScreenBase(parent) {}

AlarmScreenController::~AlarmScreenController()
{
    // However the screen goes, the alarm never outlives it.
    if (m_created)
        AlarmService::instance().stop();
}

void AlarmScreenController::setPayloadVariant(const QVariant &payload)
{
    m_payload = payload.value<AlarmPayload>();
    Q_EMIT payloadChanged();
}

void AlarmScreenController::created()
{
    AlarmService::instance().start();
}

bool AlarmScreenController::back()
{
    return false;
}

void AlarmScreenController::dismiss()
{
    dismissAsync();
}

QCoro::Task<> AlarmScreenController::dismissAsync()
{
    if (m_dismissing)
        co_return;
    m_dismissing = true;
    Q_EMIT dismissingChanged();
    QPointer<AlarmScreenController> self(this);
    AlarmService::instance().stop();
    co_await PushService::cancelAlarm(); // never fails
    if (!self)
        co_return;
    self->popIfOnTop();
}

// ---- buzz

BuzzScreenController::BuzzScreenController(QObject *parent) : AlertScreenBase(parent) {}

BuzzScreenController::~BuzzScreenController()
{
    QObject::disconnect(m_pendingPop);
    m_autoClose.stop();
    m_sound.stop();
}

void BuzzScreenController::setPayloadVariant(const QVariant &payload)
{
    m_payload = payload.value<BuzzPayload>();
    Q_EMIT payloadChanged();
}

QString BuzzScreenController::message() const
{
    return m_payload.senderName + QStringLiteral(" đang cần bạn trả lời gấp");
}

void BuzzScreenController::created()
{
    m_sound.play(urgentSound(), false, true);
    m_autoClose.start(kAutoCloseMs, [this] { close(); });
}

bool BuzzScreenController::closeOnce()
{
    if (m_closed)
        return false;
    m_closed = true;
    m_autoClose.stop();
    m_sound.stop();
    Q_EMIT closedChanged();
    return true;
}

void BuzzScreenController::close()
{
    if (!closeOnce())
        return;
    popWhenOnTop();
}

// Another page may cover the buzz when it closes itself (an urgent alarm, say): popping then would
// close that page instead, so the buzz leaves as soon as it is on top again.
void BuzzScreenController::popWhenOnTop()
{
    if (!m_router)
        return;
    if (isOnTop()) {
        popIfOnTop();
        return;
    }
    if (m_pendingPop)
        return;
    m_pendingPop = connect(m_router, &AppRouter::pagesChanged, this, [this] {
        if (!isOnTop())
            return;
        QObject::disconnect(m_pendingPop);
        popIfOnTop();
    });
}

void BuzzScreenController::openChat()
{
    if (!closeOnce())
        return;
    QPointer<AppRouter> router = m_router;
    const QString chat = QStringLiteral("/chat/") + m_payload.groupId;
    if (!router)
        return;
    // Going to "/chat" replaces the whole stack, this screen included.
    router->go(QStringLiteral("/chat"));
    if (router)
        router->push(chat);
}

bool BuzzScreenController::back()
{
    close();
    return true;
}

} // namespace kv
