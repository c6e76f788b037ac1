/*
 * Ties the poll state objects to the QML side: the window's provider container comes in through
 * ProviderWatch, and errorRaised goes out as a toast. The card attaches when its component
 * completes, while the form looks up the scope at the moment of sending.
 */
#include "features/chat/polls/poll_views.h"

#include "features/chat/providers/messages_notifier.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QQmlEngine>

namespace kv {

PollCardState::PollCardState(QObject *parent) : PollCardModel(parent)
{
    connect(this, &PollCardModel::errorRaised, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
}

void PollCardState::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

namespace {

// The draft is taken by value because the coroutine may still be running after the form that
// started it is destroyed; it uses nothing of the form.
QCoro::Task<> sendNewPoll(QPointer<MessagesNotifier> list, PollDraft draft)
{
    QCoro::Task<bool> sending = list->sendPoll(draft);
    const bool ok = co_await sending;
    if (!ok)
        ToastController::instance()->showAppError(QStringLiteral("Tạo bình chọn thất bại"));
}

} // namespace

void CreatePollFormState::sendTo(const QString &groupId)
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    if (!draft() || !scope || groupId.isEmpty())
        return;
    sendNewPoll(scope->container().read(messagesProvider(groupId)).get(), *draft());
}

PollVoteState::PollVoteState(QObject *parent) : PollVoteSession(parent)
{
    connect(this, &PollVoteSession::errorRaised, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
}

} // namespace kv
