#include "account_menu_controller.h"

#include "dialog_controller.h"
#include "toast_controller.h"

#include <QVariantMap>

namespace kv {

namespace {

ConfirmOptions optionsFor(const AccountConfirm &c)
{
    ConfirmOptions options;
    options.destructive = c.destructive;
    return options;
}

QCoro::Task<bool> askConfirm(AccountConfirm c)
{
    QCoro::Task<bool> asked = DialogController::instance()->confirm(c.confirmLabel, c.message, c.title, optionsFor(c));
    const bool confirmed = co_await std::move(asked);
    co_return confirmed;
}

QString deletedText(const QString &name)
{
    return QStringLiteral("Đã xoá tài khoản \"") + name + QLatin1Char('"');
}

void showToast(const AccountToast &toast)
{
    if (toast.success)
        ToastController::instance()->showAppSuccess(toast.text);
    else
        ToastController::instance()->showAppError(toast.text);
}

} // namespace

AccountMenuController::AccountMenuController(QObject *parent) : QObject(parent) {}

void AccountMenuController::setPerson(const Profile &person)
{
    // Profiles compare without their times; the id, role and status are what the menu reads.
    if (person == m_person && person.id() == m_person.id())
        return;
    m_person = person;
    Q_EMIT entriesChanged();
}

void AccountMenuController::setOwnRow(bool ownRow)
{
    if (ownRow == m_ownRow)
        return;
    m_ownRow = ownRow;
    Q_EMIT entriesChanged();
}

void AccountMenuController::setActionsObject(QObject *actions)
{
    AccountActions *typed = qobject_cast<AccountActions *>(actions);
    if (typed == m_actions)
        return;
    m_actions = typed;
    Q_EMIT actionsChanged();
}

QVariantList AccountMenuController::entries() const
{
    QVariantList out;
    for (const AccountMenuEntry &e : accountMenuEntries(m_person, m_ownRow))
        out << QVariantMap{{QStringLiteral("value"), e.value},
                           {QStringLiteral("label"), e.label},
                           {QStringLiteral("icon"), e.icon},
                           {QStringLiteral("tone"), e.tone},
                           {QStringLiteral("divider"), e.isDivider()}};
    return out;
}

void AccountMenuController::handle(const QString &value)
{
    if (value == QLatin1String("toggle_role"))
        toggleRole();
    else if (value == QLatin1String("toggle_lock"))
        toggleLock();
    else if (value == QLatin1String("delete_account"))
        deleteAccount();
    else if (value == QLatin1String("create_task") && m_actions)
        m_actions->createTask();
}

QCoro::Task<> AccountMenuController::toggleRole()
{
    QPointer self(this);
    const Profile person = m_person;
    const QPointer<AccountActions> actions = m_actions;
    const bool promote = person.role() != Profile::kRoleAdmin;
    const AccountConfirm question = roleChangeConfirm(promote, person.displayName());
    QCoro::Task<bool> asked = askConfirm(question);
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !actions)
        co_return;
    QCoro::Task<Result<void>> write = actions->setRole(person.id(), promote);
    const Result<void> done = co_await std::move(write);
    if (self && !done.ok())
        ToastController::instance()->showAppError(actionErrorText(done.error()));
}

QCoro::Task<> AccountMenuController::toggleLock()
{
    QPointer self(this);
    const Profile person = m_person;
    const bool lock = person.status() != Profile::kStatusDisabled;
    const AccountConfirm question = lockChangeConfirm(lock, person.displayName());
    QCoro::Task<bool> asked = askConfirm(question);
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !self || !self->m_actions)
        co_return;
    const QPointer<AccountActions> actions = self->m_actions;
    QCoro::Task<Result<QString>> write = actions->setLocked(person.id(), lock);
    const Result<QString> code = co_await std::move(write);
    if (!self)
        co_return;
    if (!code.ok())
        ToastController::instance()->showAppError(actionErrorText(code.error()));
    else
        showToast(lockOutcomeToast(code.value(), lock, person.displayName()));
}

QCoro::Task<> AccountMenuController::deleteAccount()
{
    QPointer self(this);
    const Profile person = m_person;
    const AccountConfirm question = deleteAccountConfirm(person.displayName());
    QCoro::Task<bool> asked = askConfirm(question);
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !self || !self->m_actions)
        co_return;
    const QPointer<AccountActions> actions = self->m_actions;
    QCoro::Task<Result<void>> write = actions->deleteUser(person.id());
    const Result<void> done = co_await std::move(write);
    if (!self)
        co_return;
    if (done.ok())
        ToastController::instance()->showAppSuccess(deletedText(person.displayName()));
    else
        ToastController::instance()->showAppError(deleteFailureText(done.error()));
}

} // namespace kv
