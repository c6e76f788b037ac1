#include "features/calls/page/call_page_model.h"

#include "feature/shell_sources.h"
#include "features/calls/providers/call_providers.h"
#include "router/router_provider.h"
#include "utils/clock_text.h"

namespace kv {

const ProviderFamily<CallGroupFace, QString> callGroupFaceProvider{
    QStringLiteral("callGroupFaceProvider"), [](Ref &ref, const QString &groupId) {
        auto face = std::make_shared<CallGroupFace>();
        const ShellSources &sources = shellSources();
        if (!sources.groupType || !sources.groupFace)
            return face;
        const std::optional<QString> type = sources.groupType(ref, groupId);
        const std::optional<ShellSources::GroupFace> look = sources.groupFace(ref, groupId);
        face->known = type.has_value() || look.has_value();
        face->oneToOne = type && *type == QLatin1String("dm");
        if (look) {
            face->displayName = look->displayName.value_or(QString());
            face->avatarUrl = look->displayAvatar.value_or(QString());
        }
        return face;
    }};

CallPageModel::CallPageModel(QObject *parent) : QObject(parent) {}

CallPageModel::~CallPageModel()
{
    if (!m_mounted)
        return;
    // Left while the call goes on (back, or a route that replaced it): the call screen is minimized,
    // so that an end of the call brings the page back.
    if (m_state && m_container) {
        if (const std::shared_ptr<CallMinimizedController> min = m_container->read(callMinimizedProvider))
            min->minimize();
    }
    callPageUnmounted();
}

void CallPageModel::setCallScreen(bool callScreen)
{
    if (m_callScreen == callScreen || m_mounted)
        return;
    m_callScreen = callScreen;
    Q_EMIT callScreenChanged();
}

void CallPageModel::start(ProviderContainer *container)
{
    if (m_container || !container)
        return;
    m_container = container;
    if (m_callScreen) {
        m_mounted = true;
        callPageMounted();
    }
    QPointer<CallPageModel> self(this);
    m_callSub = container->listen<CallController>(activeCallProvider, [self](const std::shared_ptr<CallController> &c) {
        if (!self)
            return;
        if (c)
            QObject::connect(c.get(), &CallController::stateChanged, self.data(), &CallPageModel::reload, Qt::UniqueConnection);
        self->reload();
    });
    m_endedSub = container->listen<CallEndedStateNotifier>(callEndedStateProvider,
                                                           [self](const std::shared_ptr<CallEndedStateNotifier> &n) {
        if (!self)
            return;
        if (n)
            QObject::connect(n.get(), &CallEndedStateNotifier::stateChanged, self.data(), &CallPageModel::reload,
                             Qt::UniqueConnection);
        self->reload();
    });
    if (const std::shared_ptr<CallController> c = container->read(activeCallProvider))
        connect(c.get(), &CallController::stateChanged, this, &CallPageModel::reload, Qt::UniqueConnection);
    if (const std::shared_ptr<CallEndedStateNotifier> n = container->read(callEndedStateProvider))
        connect(n.get(), &CallEndedStateNotifier::stateChanged, this, &CallPageModel::reload, Qt::UniqueConnection);
    reload();
}

CallController *CallPageModel::controller() const
{
    if (!m_container)
        return nullptr;
    return m_container->read(activeCallProvider).get();
}

void CallPageModel::reload()
{
    if (!m_container)
        return;
    const bool hadCall = m_state.has_value();
    const std::shared_ptr<CallController> c = m_container->read(activeCallProvider);
    const std::shared_ptr<CallEndedStateNotifier> n = m_container->read(callEndedStateProvider);
    m_state = c ? c->state() : std::nullopt;
    m_ended = n ? n->state() : std::nullopt;
    followGroup(m_state ? m_state->call.groupId() : QString(), false);
    followGroup(m_ended ? m_ended->groupId : QString(), true);

    if (m_state && !m_tick.isActive()) {
        QPointer<CallPageModel> self(this);
        m_tick.startPeriodic(1000, [self] {
            if (!self)
                return;
            // A group list that arrived late gives the call its name.
            if (!self->m_face.known && !self->m_groupId.isEmpty() && self->m_container)
                self->m_container->invalidate(callGroupFaceProvider(self->m_groupId));
            Q_EMIT self->tick();
        });
    } else if (!m_state) {
        m_tick.stop();
    }
    Q_EMIT changed();
    Q_EMIT tick();
    if (hadCall && !m_state && !m_ended)
        Q_EMIT callGone();
}

void CallPageModel::followGroup(const QString &groupId, bool ended)
{
    QString &current = ended ? m_endedGroupId : m_groupId;
    ProviderSubscription &sub = ended ? m_endedGroupSub : m_groupSub;
    CallGroupFace &face = ended ? m_endedFace : m_face;
    if (current == groupId && (groupId.isEmpty() || sub.isActive()))
        return;
    current = groupId;
    sub.close();
    face = CallGroupFace{};
    if (groupId.isEmpty() || !m_container)
        return;
    const Provider<CallGroupFace> provider = callGroupFaceProvider(groupId);
    QPointer<CallPageModel> self(this);
    sub = m_container->listen<CallGroupFace>(provider, [self, ended](const std::shared_ptr<CallGroupFace> &v) {
        if (!self || !v)
            return;
        (ended ? self->m_endedFace : self->m_face) = *v;
        Q_EMIT self->changed();
    });
    if (const std::shared_ptr<CallGroupFace> v = m_container->read(provider))
        face = *v;
}

CallPageModel::View CallPageModel::pageView() const
{
    if (m_state)
        return Call;
    return m_ended ? Ended : Empty;
}

CallPageModel::View CallPageModel::panelView() const
{
    if (m_ended)
        return Ended;
    return m_state ? Call : Empty;
}

QString CallPageModel::titleFor(const CallGroupFace &face)
{
    if (face.oneToOne)
        return face.displayName.isEmpty() ? QStringLiteral("Cuộc gọi") : face.displayName;
    return face.known && !face.displayName.isEmpty() ? face.displayName : QStringLiteral("Cuộc gọi nhóm");
}

QString CallPageModel::statusFor(const std::optional<CallState> &state, const QDateTime &now)
{
    if (!state)
        return {};
    if (state->phase == QLatin1String("connecting"))
        return QStringLiteral("Đang kết nối…");
    if (state->phase != QLatin1String("active"))
        return {};
    const std::optional<QDateTime> &started = state->call.startedAt();
    if (!started || !started->isValid())
        return QStringLiteral("Đã kết nối");
    return clockText(started->secsTo(now));
}

QString CallPageModel::statusText() const
{
    return statusFor(m_state, clock().now());
}

bool CallPageModel::videoMode() const
{
    return active() && (m_state->isVideo() || m_state->anyVideoOn() || m_state->anyScreenSharing());
}

void CallPageModel::toggleMic()
{
    if (CallController *c = controller())
        c->toggleMic();
}

void CallPageModel::toggleCamera()
{
    if (CallController *c = controller())
        c->toggleCamera();
}

void CallPageModel::switchCamera()
{
    if (CallController *c = controller())
        c->switchCamera();
}

void CallPageModel::toggleScreenShare()
{
    if (CallController *c = controller())
        c->toggleScreenShare();
}

void CallPageModel::toggleSpeaker()
{
    if (CallController *c = controller())
        c->toggleSpeaker();
}

void CallPageModel::hangUp()
{
    if (CallController *c = controller())
        c->hangUp();
}

void CallPageModel::minimize()
{
    if (!m_container)
        return;
    if (const std::shared_ptr<CallMinimizedController> min = m_container->read(callMinimizedProvider))
        min->minimize();
}

void CallPageModel::closeEndScreen()
{
    if (!m_container)
        return;
    if (const std::shared_ptr<CallEndedStateNotifier> n = m_container->read(callEndedStateProvider))
        n->setState(std::nullopt);
    if (const std::shared_ptr<CallMinimizedController> min = m_container->read(callMinimizedProvider))
        min->expand();
}

void CallPageModel::dismissEnded()
{
    if (!m_container)
        return;
    if (const std::shared_ptr<CallEndedStateNotifier> n = m_container->read(callEndedStateProvider))
        n->setState(std::nullopt);
}

} // namespace kv
