/*
 * Takes a range of days and a typed reason through a confirmation to managerCancelRange(), then
 * reports the outcome by sent() or refused(). A container must be attached and start() must have
 * set a roster id, or send() does nothing. m_busy is set while the call runs and closes canSend(),
 * which keeps a second cancellation from starting.
 */
#include "features/duty/views/duty_cancel_sheet_state.h"

#include "features/duty/actions/duty_feature_actions.h"
#include "utils/calendar_days.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

QString dutyCancelRangeText(QDate from, QDate to)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    QString out = from.toString(format);
    // A missing end and an end equal to the start both give the single date.
    if (to.isValid() && to != from)
        out += QStringLiteral(" – ") + to.toString(format);
    return out;
}

DutyCancelSheetState::DutyCancelSheetState(QObject *parent) : QObject(parent) {}

void DutyCancelSheetState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void DutyCancelSheetState::attach(ProviderContainer *container)
{
    // The first container that is not null stays, so one attached by hand is not replaced when QML
    // completes the item.
    if (!m_container)
        m_container = container;
}

void DutyCancelSheetState::start(const QString &rosterId, const QDateTime &from, const QDateTime &to)
{
    m_rosterId = rosterId;
    m_from = localDay(from);
    m_to = to.isValid() ? localDay(to) : m_from;
    Q_EMIT changed();
}

QString DutyCancelSheetState::subtitle() const
{
    return QStringLiteral("Ngày ") + rangeText() + QStringLiteral(" — nêu lý do (nghỉ lễ, công tác…)");
}

void DutyCancelSheetState::setReason(const QString &reason)
{
    if (reason == m_reason)
        return;
    m_reason = reason;
    Q_EMIT changed();
}

void DutyCancelSheetState::send()
{
    if (!canSend() || !m_container || m_rosterId.isEmpty())
        return;
    ConfirmOptions options;
    options.destructive = true;
    options.icon = QStringLiteral("alert");
    const QString message = QStringLiteral("Ngày ") + rangeText()
                            + QStringLiteral(" sẽ không có ai trực. Người bị ảnh hưởng sẽ nhận được thông báo kèm lý do bạn nêu.");
    QPointer<DutyCancelSheetState> self(this);
    DialogController::instance()->showAppConfirm(QStringLiteral("Huỷ buổi trực"), message, QStringLiteral("Huỷ buổi trực?"),
                                                 options, [self](bool yes) {
                                                     // Checked again because the reason may have been
                                                     // emptied, or another send begun, while the dialog
                                                     // was open. The reason sent is the one present at
                                                     // the yes.
                                                     if (self && yes && self->canSend())
                                                         self->runSend(self->m_reason.trimmed());
                                                 });
}

// The reason is taken by value: the caller passes a temporary, which would be gone once the
// coroutine suspends.
QCoro::Task<> DutyCancelSheetState::runSend(QString reason)
{
    QPointer<DutyCancelSheetState> self(this);
    m_busy = true;
    Q_EMIT changed();
    std::shared_ptr<DutyFeatureActions> actions = m_container->read(dutyRosterActionsProvider);
    const QDateTime from = startOfDay(m_from);
    const QDateTime to = startOfDay(m_to);
    const QString rosterId = m_rosterId;
    const QString code = co_await actions->managerCancelRange(rosterId, from, to, reason);
    // The sheet can be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (code == QLatin1String("ok"))
        Q_EMIT sent(QStringLiteral("Đã huỷ buổi trực ngày ") + rangeText() + QStringLiteral("."));
    else
        Q_EMIT refused(dutyRosterErrorText(code));
}

} // namespace kv
