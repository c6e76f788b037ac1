#pragma once

#include "models/profile.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// One entry of the account action menu on a person's row.
struct AccountMenuEntry
{
    QString value; // "toggle_role", "toggle_lock", "delete_account", "create_task"; "" for the divider
    QString label;
    QString icon;  // "arrow-down", "arrow-up", "lock-open", "lock", "delete", "clipboard-list"
    QString tone;  // "secondary", "success", "warning", "error", "muted"

    bool isDivider() const { return value.isEmpty(); }
    bool operator==(const AccountMenuEntry &) const = default;
};

// The entries for a person, in order. On the viewer's own row only "Tạo nhiệm vụ".
QList<AccountMenuEntry> accountMenuEntries(const Profile &person, bool ownRow);

// What a confirmation asks.
struct AccountConfirm
{
    QString title;
    QString message;
    QString confirmLabel;
    bool destructive = false;
};

AccountConfirm roleChangeConfirm(bool promote, const QString &name);
AccountConfirm lockChangeConfirm(bool lock, const QString &name);
AccountConfirm deleteAccountConfirm(const QString &name);

// A toast to show: success or error, and its text.
struct AccountToast
{
    bool success = false;
    QString text;
    bool operator==(const AccountToast &) const = default;
};

// The outcome code of an answer of admin_set_user_locked: its text `code` when the answer is an
// object holding one, else "unknown".
QString lockAnswerCode(const QJsonValue &answer);
// The toast for a lock or unlock outcome code of the person named `name`.
AccountToast lockOutcomeToast(const QString &code, bool locking, const QString &name);
// "Lỗi: " and the error's text.
QString actionErrorText(const Error &error);
// What a failed deletion tells: an account with history (PostgreSQL's foreign-key violation 23503)
// is to be locked instead; anything else is "Lỗi: " and the error's text.
QString deleteFailureText(const Error &error);

// The administrator's writes on a person's account. Each one reloads the people (allProfilesProvider)
// as the lists expect: the role change and the deletion on success only, the lock request whenever the
// backend answered, whatever it answered. Whether a write is allowed is the backend's decision.
class AccountActions : public QObject
{
    Q_OBJECT

public:
    explicit AccountActions(Ref ref, QObject *parent = nullptr);

    // profiles.role = "admin" or "member" for the person.
    QCoro::Task<Result<void>> setRole(QString userId, bool admin);
    // admin_set_user_locked; the outcome code ("ok", "self", "not_admin", "not_found", "unknown", ...).
    QCoro::Task<Result<QString>> setLocked(QString userId, bool locked);
    // admin_delete_user.
    QCoro::Task<Result<void>> deleteUser(QString userId);
    // Pushes the empty task form ("/tasks/new") and does not wait for it.
    Q_INVOKABLE void createTask();

    static QString newTaskLocation() { return QStringLiteral("/tasks/new"); }

private:
    void reloadPeople();

    Ref m_ref;
};

// The program's one set of account actions; kept for the container's lifetime.
extern const Provider<AccountActions> accountActionsProvider;

} // namespace kv
