/*
 * Connects the group info controllers to the window: confirmations go to the shared dialog,
 * reports become toasts, and the mute sheet, clipboard and file picker are reached from here.
 * Constructors hook up signals and the confirmer, then componentComplete attaches the states that
 * need the providers. Dialogs and pickers answer later, so code that resumes after them first
 * checks that its state still exists.
 */
#include "features/group_info/views/group_info_views.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "views/provider_watch.h"
#include "widgets/app_calendar/date_pickers.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>

namespace kv {

namespace {

ProviderContainer *containerOf(QObject *o)
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(o));
    return scope ? &scope->container() : nullptr;
}

// Asks through the shared confirm dialog.
QCoro::Task<bool> askDialog(ConfirmRequest request)
{
    ConfirmOptions options;
    options.destructive = request.destructive;
    // The request is a by-value parameter, so it lives in the coroutine frame until the dialog
    // answers.
    QCoro::Task<bool> answer =
        DialogController::instance()->confirm(request.confirmLabel, request.message, request.title, options);
    co_return co_await std::move(answer);
}

// Shows a report of kind Success (0), Error (1) or Info (2).
void showNotice(int kind, const QString &message)
{
    ToastController *toasts = ToastController::instance();
    // Any kind other than 1 or 2 is shown as a success.
    if (kind == 1)
        toasts->showAppError(message);
    else if (kind == 2)
        toasts->showAppInfo(message);
    else
        toasts->showAppSuccess(message);
}

} // namespace

GroupInfoState::GroupInfoState(QObject *parent) : GroupInfoController(parent)
{
    setConfirmer(&askDialog);
    // The int cast lets controllers with their own NoticeKind enums share showNotice, so the
    // enumerators must keep the order Success, Error, Info.
    connect(this, &GroupInfoController::notice, this,
            [](GroupInfoController::NoticeKind kind, const QString &message) { showNotice(int(kind), message); });
}

void GroupInfoState::componentComplete()
{
    // Done here rather than in the constructor because the provider scope is found through the QML
    // engine, which the object does not have yet while it is being constructed.
    attach(containerOf(this));
}

// Neither task is awaited: a QCoro task starts at once and runs on after its handle is dropped.
void GroupInfoState::toggleMute(QQuickItem *context)
{
    if (muted())
        unmute();
    else
        askAndMute(context);
}

QCoro::Task<> GroupInfoState::askAndMute(QPointer<QQuickItem> context)
{
    // The page may be closed while the sheet is open, so self is checked before mute touches any
    // member.
    QPointer<GroupInfoState> self(this);
    QCoro::Task<std::optional<MuteOption>> ask = DatePickers::instance()->muteDurationSheet(context);
    const std::optional<MuteOption> option = co_await std::move(ask);
    if (!self || !option)
        co_return;
    // An option without a duration mutes until notifications are turned back on.
    QCoro::Task<> write = mute(option->duration, option->label);
    co_await std::move(write);
}

void GroupInfoState::copyId()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(groupId());
    ToastController::instance()->showAppSuccess(QStringLiteral("Đã sao chép ID nhóm"));
}

GroupEditState::GroupEditState(QObject *parent) : GroupEditForm(parent)
{
    connect(this, &GroupEditForm::notice, this,
            [](GroupEditForm::NoticeKind kind, const QString &message) { showNotice(int(kind), message); });
}

void GroupEditState::componentComplete()
{
    attach(containerOf(this));
}

GroupAvatarState::GroupAvatarState(QObject *parent) : GroupAvatarChanger(parent), m_picker(new PortalFilePicker(this))
{
    connect(this, &GroupAvatarChanger::failed, this, [](const QString &message) { showNotice(1, message); });
}

void GroupAvatarState::pick()
{
    // Ignores the request while the changer is busy, so no second picture is picked meanwhile.
    if (busy())
        return;
    QPointer<GroupAvatarState> self(this);
    m_picker->open(PortalFilePicker::Kind::Media, QStringLiteral("Chọn ảnh nhóm"),
                   [self](QList<QUrl> chosen) {
                       // Only the first file is used, even if several come back.
                       if (self && !chosen.isEmpty())
                           self->changeTo(chosen.first());
                   },
                   [] { showNotice(1, QStringLiteral("Không mở được hộp chọn tệp của hệ thống")); });
}

MemberCardState::MemberCardState(QObject *parent) : MemberCardController(parent)
{
    setConfirmer(&askDialog);
    connect(this, &MemberCardController::notice, this,
            [](MemberCardController::NoticeKind kind, const QString &message) { showNotice(int(kind), message); });
}

void MemberCardState::componentComplete()
{
    attach(containerOf(this));
}

AddMemberState::AddMemberState(QObject *parent) : AddMemberController(parent)
{
    connect(this, &AddMemberController::notice, this,
            [](AddMemberController::NoticeKind kind, const QString &message) { showNotice(int(kind), message); });
}

void AddMemberState::componentComplete()
{
    attach(containerOf(this));
}

} // namespace kv
