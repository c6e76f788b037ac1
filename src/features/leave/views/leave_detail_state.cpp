/*
 * Keeps one leave request up to date for the detail page and runs the approve, reject and withdraw
 * writes. Once both a container and a request id are present, subscribe() listens to the request
 * and to the signed-in user's id, and each callback updates the members and emits changed(). The
 * writes share m_busy, so one runs at a time, and they never edit m_request: a new status arrives
 * through the subscription.
 */
#include "features/leave/views/leave_detail_state.h"

#include "features/leave/actions/leave_feature_actions.h"
#include "features/leave/pickers/leave_type_icons.h"
#include "features/leave/providers/leave_providers.h"
#include "providers/current_user.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

namespace {

QVariantMap row(const QString &icon, const QString &label, const QString &value)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QString nameOr(const std::optional<MiniProfile> &p)
{
    return p ? p->displayName() : QStringLiteral("—");
}

} // namespace

// Gives four to six rows: handover and decision note appear only when there is something to show,
// while a missing requester or approver shows as a dash.
QVariantList leaveDetailRows(const LeaveRequest &r)
{
    QVariantList out{row(QStringLiteral("clock"), QStringLiteral("Thời gian"), r.rangeText()),
                     row(QStringLiteral("person"), QStringLiteral("Người xin"), nameOr(r.requester())),
                     row(QStringLiteral("shield-check"), QStringLiteral("Người duyệt"), nameOr(r.approver()))};
    if (r.handover())
        out.append(row(QStringLiteral("account-plus"), QStringLiteral("Bàn giao"), r.handover()->displayName()));
    out.append(row(QStringLiteral("file-document"), QStringLiteral("Lý do"), r.reason()));
    // Trimmed first, so a note of blanks alone adds no row.
    const QString note = r.decisionNote().value_or(QString()).trimmed();
    if (!note.isEmpty())
        out.append(row(QStringLiteral("chat"), QStringLiteral("Ghi chú duyệt"), note));
    return out;
}

bool leaveMayDecide(const LeaveRequest &r, const QString &me)
{
    // me is empty until the user is known, and the first test keeps an empty id from matching
    // anyone.
    return !me.isEmpty() && r.approverId() == me && r.isPending();
}

bool leaveMayWithdraw(const LeaveRequest &r, const QString &me, const QDateTime &now)
{
    // The comparison is strict: an approved leave starting at 09:00 can be withdrawn at 08:59 but
    // no longer at 09:00. A pending one can be withdrawn whatever its start.
    return !me.isEmpty() && r.requesterId() == me && (r.isPending() || (r.isApproved() && r.startAt() > now));
}

LeaveDetailState::LeaveDetailState(QObject *parent) : QObject(parent) {}

// QML calls this after the initial property values are set, so requestId may already be there when
// the container is attached.
void LeaveDetailState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void LeaveDetailState::attach(ProviderContainer *container)
{
    // The first container stays for the object's life; a null or a second one is ignored.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void LeaveDetailState::setRequestId(const QString &id)
{
    if (id == m_requestId)
        return;
    m_requestId = id;
    // The old subscriptions must go before subscribe() is called, as it does nothing while m_subs
    // holds any. Request and status are reset too, so the previous request is not shown under the
    // new id.
    m_subs.clear();
    m_request.reset();
    m_status = Loading;
    Q_EMIT requestIdChanged();
    subscribe();
    Q_EMIT changed();
}

void LeaveDetailState::subscribe()
{
    // attach() and setRequestId() both end up here, so they may come in either order; whichever
    // completes the pair starts the listening.
    if (!m_container || m_requestId.isEmpty() || !m_subs.empty())
        return;
    QPointer<LeaveDetailState> self(this);
    using V = AsyncValue<std::optional<LeaveRequest>>;
    m_subs.push_back(m_container->listen<V>(leaveDetailProvider(m_requestId), [self](const auto &v) {
        if (!self)
            return;
        if (!v || v->isLoading()) {
            // During a re-read the request already on the page stays with its status; Loading
            // shows only when there is nothing to keep.
            if (!self->m_request)
                self->m_status = Loading;
        } else if (v->hasError()) {
            self->m_status = Failed;
            // Dropping the request empties the texts and rows and turns mayDecide and mayWithdraw
            // off.
            self->m_request.reset();
        } else {
            self->m_request = v->value();
            // A value without a request means it does not exist or may not be read, hence Missing.
            self->m_status = self->m_request ? Loaded : Missing;
        }
        Q_EMIT self->changed();
    }, true));
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        // Both permission checks depend on this id, so they are false while no user is known.
        self->m_me = v ? *v : QString();
        Q_EMIT self->changed();
    }, true));
}

QString LeaveDetailState::typeIcon() const
{
    return m_request ? leaveTypeIcon(m_request->type()) : QString();
}

int LeaveDetailState::tone() const
{
    if (!m_request)
        return 3;
    if (m_request->isApproved())
        return 0;
    if (m_request->status() == LeaveStatus::kRejected)
        return 1;
    if (m_request->status() == LeaveStatus::kCancelled)
        return 2;
    // Also reached by any status not matched above.
    return 3;
}

bool LeaveDetailState::mayDecide() const
{
    return m_request && leaveMayDecide(*m_request, m_me);
}

bool LeaveDetailState::mayWithdraw() const
{
    // The clock is read on each call, so askWithdraw() judges by the moment of the press, not by
    // the last changed().
    return m_request && leaveMayWithdraw(*m_request, m_me, clock().now());
}

void LeaveDetailState::approve()
{
    if (m_busy || !mayDecide() || !m_container)
        return;
    runDecide(m_request->id(), true, std::nullopt);
}

void LeaveDetailState::reject(const QString &note)
{
    if (m_busy || !mayDecide() || !m_container)
        return;
    // An empty note is sent as an empty string, whereas approve() sends no note at all.
    runDecide(m_request->id(), false, note.trimmed());
}

QCoro::Task<> LeaveDetailState::runDecide(QString id, bool approve, std::optional<QString> note)
{
    QPointer<LeaveDetailState> self(this);
    // Set before the first co_await, so a second press finds it already on.
    m_busy = true;
    Q_EMIT changed();
    std::shared_ptr<LeaveFeatureActions> actions = m_container->read(leaveActionsProvider);
    const std::optional<QString> noMessage;
    const QString code = co_await actions->decideLeave(id, approve, note, noMessage);
    // The page may be destroyed while the write is under way, so no member is touched before this
    // check.
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (code != QLatin1String("ok"))
        Q_EMIT failed(leaveErrorText(code));
}

void LeaveDetailState::askWithdraw()
{
    if (m_busy || !mayWithdraw())
        return;
    ConfirmOptions options;
    options.destructive = true;
    options.cancelLabel = QStringLiteral("Giữ đơn");
    options.icon = QStringLiteral("undo");
    QPointer<LeaveDetailState> self(this);
    // The id is copied now because m_request can be replaced or reset while the dialog is open.
    const QString id = m_request->id();
    DialogController::instance()->showAppConfirm(
        QStringLiteral("Rút đơn"),
        QStringLiteral("Đơn sẽ được thu hồi và người duyệt nhận thông báo. Đã rút thì không khôi phục lại được — bạn cần nộp đơn mới."),
        QStringLiteral("Rút đơn xin phép"), options, [self, id](bool yes) {
            // The dialog answers later, so the object's existence and m_busy are checked again
            // before the write starts.
            if (self && yes && !self->m_busy && self->m_container)
                self->runWithdraw(id);
        });
}

// Follows the same pattern as runDecide(): busy on, await, check self, busy off, then report any
// code but "ok".
QCoro::Task<> LeaveDetailState::runWithdraw(QString id)
{
    QPointer<LeaveDetailState> self(this);
    m_busy = true;
    Q_EMIT changed();
    std::shared_ptr<LeaveFeatureActions> actions = m_container->read(leaveActionsProvider);
    const QString code = co_await actions->cancelLeave(id);
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (code != QLatin1String("ok"))
        Q_EMIT failed(leaveErrorText(code));
}

} // namespace kv
