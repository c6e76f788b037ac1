/*
 * Connects the QML page and row states to the provider container of their engine and turns
 * reported outcomes into toasts. Attaching waits for componentComplete, when QML has set the
 * object's initial properties. Muting has an extra step: a sheet asks for the duration before the
 * inherited mute writes it.
 */
#include "features/chat/chat_list/chat_list_views.h"

#include "widgets/app_calendar/date_pickers.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QQmlEngine>

namespace kv {

namespace {

ProviderContainer *containerOf(QObject *o)
{
    // Without a scope the result is null, which the row classes' attach accepts without using up
    // their one attachment.
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(o));
    return scope ? &scope->container() : nullptr;
}

} // namespace

ChatListState::ChatListState(QObject *parent) : ChatListController(parent)
{
    // Connected at construction, so a failure raised while attaching already has its toast.
    connect(this, &ChatListController::errorRaised, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
}

void ChatListState::componentComplete()
{
    attach(containerOf(this));
}

void ChannelsState::componentComplete()
{
    attach(containerOf(this));
}

void ChatRowInfo::componentComplete()
{
    attach(containerOf(this));
}

ChatRowCommands::ChatRowCommands(QObject *parent) : ChatRowActions(parent)
{
    connect(this, &ChatRowActions::succeeded, this,
            [](const QString &message) { ToastController::instance()->showAppSuccess(message); });
    connect(this, &ChatRowActions::failed, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
}

void ChatRowCommands::componentComplete()
{
    attach(containerOf(this));
}

void ChatRowCommands::toggleMute(QQuickItem *context, const QString &groupId, bool muted)
{
    if (muted)
        unmute(groupId);
    else
        askAndMute(context, groupId);
}

QCoro::Task<> ChatRowCommands::askAndMute(QPointer<QQuickItem> context, QString groupId)
{
    QPointer<ChatRowCommands> self(this);
    QCoro::Task<std::optional<MuteOption>> ask = DatePickers::instance()->muteDurationSheet(context);
    const std::optional<MuteOption> option = co_await std::move(ask);
    // The row may be gone by the time the sheet answers, and no option means nothing is muted.
    if (!self || !option)
        co_return;
    QCoro::Task<> write = mute(groupId, option->duration, option->label);
    co_await std::move(write);
}

} // namespace kv
