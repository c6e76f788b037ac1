/*
 * Carries a press on a deadline card's button through to the task actions and turns the answer
 * into a patch or a message. `start` launches the `runDeadline` coroutine, which may ask the
 * extension sheet first, then calls `callAction` and sorts the returned code. The bar can be
 * destroyed while either step is awaited, so the coroutine holds it through a QPointer and checks
 * it after each await. `patchFor` writes the metadata keys that the deadline cards read back when
 * they are drawn again.
 */
#include "features/chat/workflow_cards/deadline_action_bar.h"

#include "features/chat/workflow_cards/card_kit.h"
#include "feature/task_actions.h"
#include "models/wire_time.h"

#include <QPointer>


namespace kv {

namespace {

// Parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first suspension. `request` is read only for "requestExtend"
// and is default-built for the other actions.
QCoro::Task<QString> callAction(QString action, QString taskId, QString messageId, ExtensionRequest request)
{
    TaskActions &actions = taskActions();
    if (action == u"commit" || action == u"reportDone") {
        // One call serves two buttons: "reportDone" passes true as the last argument, "commit"
        // passes false.
        QCoro::Task<QString> t = actions.confirmDeadline(taskId, messageId, action == u"reportDone");
        co_return co_await t;
    }
    if (action == u"requestExtend") {
        QCoro::Task<QString> t = actions.requestExtension(taskId, request.newDue, request.reason, messageId);
        co_return co_await t;
    }
    if (action == u"approve" || action == u"reject") {
        QCoro::Task<QString> t = actions.decideExtension(taskId, action == u"approve", messageId);
        co_return co_await t;
    }
    // An action name not handled above ends up on the failure path of `runDeadline`, as an error
    // text.
    co_return QStringLiteral("error");
}

// While the bar lives, one of the three callbacks ends the run: `done` for a success code,
// `failed` for another code, `cancelled` when the sheet gave no answer.
QCoro::Task<> runDeadline(QPointer<DeadlineActionBar> bar, QString action, QString taskId, QString messageId,
                          QDateTime due, std::function<void(DeadlineActionBar *, QJsonObject, bool)> done,
                          std::function<void(DeadlineActionBar *, QString)> failed,
                          std::function<void(DeadlineActionBar *)> cancelled)
{
    ExtensionRequest request;
    if (action == u"requestExtend") {
        ExtensionRequestSheet *sheet = extensionRequestSheet();
        std::optional<ExtensionRequest> answer;
        if (sheet) {
            // An invalid due date is handed to the sheet as "no current due". Without a sheet
            // `answer` stays empty, which ends as a cancel.
            const std::optional<QDateTime> current = due.isValid() ? std::optional(due) : std::nullopt;
            try {
                QCoro::Task<std::optional<ExtensionRequest>> shown = sheet->show(bar.data(), current);
                answer = co_await shown;
            } catch (...) {
                answer.reset(); // a sheet that failed counts as closed
            }
        }
        // If the bar went away while the sheet was open, nothing is sent, even when the sheet was
        // filled in.
        if (!bar)
            co_return;
        if (!answer) {
            cancelled(bar.data());
            co_return;
        }
        request = *answer;
    }
    QCoro::Task<QString> call = DeadlineActionBar::guardedCode([=] { return callAction(action, taskId, messageId, request); });
    const QString code = co_await call;
    // Here the action has already been called; a missing bar only means that no patch or text
    // follows.
    if (!bar)
        co_return;
    if (code == u"ok" || code == u"await_confirm")
        done(bar.data(), DeadlineActionBar::patchFor(action, code, request.newDue, request.reason), code == u"await_confirm");
    else
        failed(bar.data(), cards::deadlineErrText(code));
}

} // namespace

// The equality test keeps a QML binding that writes the same time again from emitting
// `inputChanged`. A running action keeps the due date it was started with.
void DeadlineActionBar::setCurrentDue(const QDateTime &v)
{
    if (m_currentDue == v)
        return;
    m_currentDue = v;
    Q_EMIT inputChanged();
}

// Does not judge success: `code` matters only for "reportDone", so callers must check it first. An
// unknown action gives an empty patch.
QJsonObject DeadlineActionBar::patchFor(const QString &action, const QString &code, const QDateTime &newDue,
                                        const QString &reason)
{
    const QString now = cards::nowIso();
    if (action == u"commit")
        return {{QStringLiteral("status"), QStringLiteral("confirmed")}, {QStringLiteral("responded_at"), now}};
    if (action == u"reportDone") {
        QJsonObject p{{QStringLiteral("status"), QStringLiteral("done_reported")}, {QStringLiteral("responded_at"), now}};
        if (code == u"await_confirm")
            p.insert(QStringLiteral("note"), QStringLiteral("Chờ chủ xác nhận"));
        return p;
    }
    if (action == u"requestExtend")
        return {{QStringLiteral("status"), QStringLiteral("extend_requested")},
                {QStringLiteral("extend_new_due"), wireTimeText(newDue)},
                {QStringLiteral("extend_reason"), reason},
                {QStringLiteral("responded_at"), now}};
    if (action == u"approve")
        return {{QStringLiteral("status"), QStringLiteral("approved")}, {QStringLiteral("decided_at"), now}};
    if (action == u"reject")
        return {{QStringLiteral("status"), QStringLiteral("rejected")}, {QStringLiteral("decided_at"), now}};
    return {};
}

void DeadlineActionBar::start(const QString &action)
{
    // The returned task is dropped and the run carries on by itself after `start` returns.
    runDeadline(
        QPointer<DeadlineActionBar>(this), action, target(), messageId(), m_currentDue,
        [](DeadlineActionBar *bar, QJsonObject patch, bool awaitConfirm) {
            // The patch redraws the card, which may take this bar away.
            const QPointer<DeadlineActionBar> self(bar);
            bar->patchMessage(patch);
            // The message needs no bar, so it appears even if the patch has just removed this one.
            if (awaitConfirm)
                showInfo(QStringLiteral("Đã báo xong — chờ chủ nhiệm vụ xác nhận"));
            if (self)
                self->finish();
        },
        [](DeadlineActionBar *bar, QString text) {
            showAuto(text);
            bar->finish();
        },
        [](DeadlineActionBar *bar) { bar->finish(); });
}

} // namespace kv
