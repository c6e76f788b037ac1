#include "features/chat/workflow_cards/leave_action_bar.h"

#include "features/chat/workflow_cards/card_pieces.h"
#include "feature/leave_actions.h"
#include "utils/log.h"

#include <QPointer>

#include <exception>

namespace kv {

namespace {

QCoro::Task<> runDecision(QPointer<LeaveActionBar> bar, QString requestId, bool approve, std::optional<QString> note,
                          QString messageId, std::function<void(LeaveActionBar *, QString)> answered)
{
    QString code;
    try {
        QCoro::Task<QString> call = leaveActions().decideLeave(requestId, approve, note, messageId);
        code = co_await call;
    } catch (const std::exception &e) {
        logLine(u"[cards] ", QStringLiteral("duyệt đơn lỗi: ") + QString::fromUtf8(e.what()));
        code = QStringLiteral("error");
    } catch (...) {
        code = QStringLiteral("error");
    }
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
