/*
 * Runs the duty cards' buttons against the duty roster actions and shows the outcome. `start`
 * launches `runDuty`, which awaits `callDutyAction` and hands the code back if the bar still
 * exists. `patchFor` then decides both success and content: a non-empty patch updates the card, an
 * empty one leads to an error text.
 */
#include "features/chat/workflow_cards/duty_action_bar.h"

#include "features/chat/workflow_cards/card_kit.h"
#include "feature/duty_roster_actions.h"

#include <QPointer>


namespace kv {

namespace {

// `target` is a duty log id for the report and review actions, and a swap id for the swap answers.
QCoro::Task<QString> callDutyAction(QString action, QString target, QString messageId)
{
    DutyRosterActions &actions = dutyRosterActions();
    if (action == u"reportDone") {
        QCoro::Task<QString> t = actions.reportDone(target, messageId);
        co_return co_await t;
    }
    if (action == u"reviewDone" || action == u"reviewMissed") {
        QCoro::Task<QString> t = actions.reviewCompletion(target, action == u"reviewDone", messageId);
        co_return co_await t;
    }
    if (action == u"swapAccept" || action == u"swapDecline") {
        QCoro::Task<QString> t = actions.respondSwap(target, action == u"swapAccept");
        co_return co_await t;
    }
    co_return QStringLiteral("error");
}

// The bar may be destroyed during the await, so `answered` is called only if it still exists.
QCoro::Task<> runDuty(QPointer<DutyActionBar> bar, QString action, QString target, QString messageId,
                      std::function<void(DutyActionBar *, QString)> answered)
{
    QCoro::Task<QString> call = DutyActionBar::guardedCode([=] { return callDutyAction(action, target, messageId); });
    const QString code = co_await call;
    if (bar)
        answered(bar.data(), code);
}

} // namespace

QJsonObject DutyActionBar::patchFor(const QString &action, const QString &code)
{
    // "await_confirm" is a success for a report only; with any other action it gives an empty
    // patch and so an error text.
    if (action == u"reportDone" && (code == u"ok" || code == u"await_confirm"))
        return {{QStringLiteral("status"), QStringLiteral("done_reported")}, {QStringLiteral("reported_at"), cards::nowIso()}};
    if (code != u"ok")
        return {};
    if (action == u"reviewDone")
        return {{QStringLiteral("status"), QStringLiteral("confirmed_done")}};
    if (action == u"reviewMissed")
        return {{QStringLiteral("status"), QStringLiteral("confirmed_missed")}};
    if (action == u"swapAccept")
        return {{QStringLiteral("status"), QStringLiteral("accepted")}};
    if (action == u"swapDecline")
        return {{QStringLiteral("status"), QStringLiteral("declined")}};
    return {};
}

void DutyActionBar::start(const QString &action)
{
    // `action` is copied into the callback because the run can go on after `start` has returned.
    runDuty(QPointer<DutyActionBar>(this), action, target(), messageId(), [action](DutyActionBar *bar, QString code) {
        const QPointer<DutyActionBar> self(bar);
        const QJsonObject patch = patchFor(action, code);
        if (!patch.isEmpty())
            bar->patchMessage(patch);
        else if (action.startsWith(u"swap"))
            showAuto(dutySwapErrorText(code));
        else
            showAuto(dutyRosterErrorText(code));
        // Applying the patch may have destroyed the bar, hence the second check.
        if (self)
            self->finish();
    });
}

} // namespace kv
