/*
 * Carries a leave decision from a pressed button to the patched card. Approval goes straight to
 * decide, while rejection waits in m_askingNote until answerRejectNote arrives. Both routes then
 * meet in one coroutine, which sends the request and hands a result code back to the bar.
 */
#include "features/chat/workflow_cards/leave_action_bar.h"

#include "features/chat/workflow_cards/card_kit.h"
#include "feature/leave_actions.h"

#include <QPointer>


namespace kv {

namespace {

// Parameters are taken by value so they live in the coroutine frame across co_await. The bar may
// be destroyed during the wait; the QPointer then reads null and the answer is dropped.
QCoro::Task<> runDecision(QPointer<LeaveActionBar> bar, QString requestId, bool approve, std::optional<QString> note,
                          QString messageId, std::function<void(LeaveActionBar *, QString)> answered)
{
    QCoro::Task<QString> call = LeaveActionBar::guardedCode(
        [=] { return leaveActions().decideLeave(requestId, approve, note, messageId); });
    const QString code = co_await call;
    if (bar)
        answered(bar.data(), code);
}

} // namespace

QJsonObject LeaveActionBar::patchFor(bool approve, const QString &note)
{
    QJsonObject p{{QStringLiteral("status"), approve ? QStringLiteral("approved") : QStringLiteral("rejected")},
                  {QStringLiteral("decided_at"), cards::nowIso()}};
    if (!approve && !note.isEmpty())
        p.insert(QStringLiteral("note"), note);
    return p;
}

void LeaveActionBar::start(const QString &action)
{
    if (action == u"approve") {
        decide(true, std::nullopt);
        return;
    }
    m_askingNote = true;
    Q_EMIT rejectNoteRequested();
}

void LeaveActionBar::answerRejectNote(bool submitted, const QString &text)
{
    // Without a pending question an answer is ignored, so a repeated one cannot send a second
    // rejection.
    if (!m_askingNote)
        return;
    m_askingNote = false;
    if (!submitted) {
        finish();
        return;
    }
    decide(false, text.trimmed());
}

void LeaveActionBar::decide(bool approve, std::optional<QString> note)
{
    runDecision(QPointer<LeaveActionBar>(this), target(), approve, note, messageId(),
                [approve, note](LeaveActionBar *bar, QString code) {
                    // Patching the message may destroy the bar, so finish is reached through a
                    // guarded pointer.
                    const QPointer<LeaveActionBar> self(bar);
                    if (code == u"ok")
                        bar->patchMessage(patchFor(approve, note.value_or(QString())));
                    else
                        showAuto(leaveErrorText(code));
                    if (self)
                        self->finish();
                });
}

} // namespace kv
