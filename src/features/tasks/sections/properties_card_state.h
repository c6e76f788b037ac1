#pragma once

#include "features/tasks/sections/task_section_state.h"
#include "widgets/app_calendar/app_calendar_state.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The properties card under the task's title: status and priority, "Hạn chót", "Thành viên", "Người tạo"
// and "Người giao việc" (when the owners are not just the creator), with who may change what. Owners
// change the due (date picker) and the owners; the task's people change the members (member picker). A
// write that fails shows "Cập nhật thất bại: " and the error.
class TaskPropertiesCard : public kv::TaskSectionState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString priority READ priority NOTIFY changed)
    Q_PROPERTY(bool canEditDue READ canEditDue NOTIFY changed)
    Q_PROPERTY(bool canEditMembers READ canEditMembers NOTIFY changed)
    Q_PROPERTY(bool canEditOwners READ canEditOwners NOTIFY changed)
    Q_PROPERTY(bool hasDue READ hasDue NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(bool overdue READ overdue NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(int extraMembers READ extraMembers NOTIFY changed)
    Q_PROPERTY(bool showAddMember READ showAddMember NOTIFY changed)
    Q_PROPERTY(bool hasCreator READ hasCreator NOTIFY changed)
    Q_PROPERTY(QString creatorName READ creatorName NOTIFY changed)
    Q_PROPERTY(QString creatorAvatar READ creatorAvatar NOTIFY changed)
    Q_PROPERTY(bool showOwners READ showOwners NOTIFY changed)
    Q_PROPERTY(QVariantList owners READ owners NOTIFY changed)
    Q_PROPERTY(QString ownerNames READ ownerNames NOTIFY changed)
    Q_PROPERTY(int extraOwners READ extraOwners NOTIFY changed)
    Q_PROPERTY(bool showAddOwner READ showAddOwner NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int kStacked = 5;

    explicit TaskPropertiesCard(QObject *parent = nullptr);

    QString status() const;
    QString priority() const;
    bool canEditDue() const;
    bool canEditMembers() const;
    bool canEditOwners() const;
    bool hasDue() const;
    QString dueText() const;
    bool overdue() const;
    QVariantList members() const; // the first five: {name, avatar}
    int extraMembers() const;
    bool showAddMember() const;
    bool hasCreator() const;
    QString creatorName() const;
    QString creatorAvatar() const;
    bool showOwners() const;
    QVariantList owners() const;
    QString ownerNames() const;
    int extraOwners() const;
    bool showAddOwner() const;
    bool busy() const { return m_busy; }

    // The tap handlers: open the picker, then apply its answer.
    Q_INVOKABLE void pickDue();
    Q_INVOKABLE void manageMembers();
    Q_INVOKABLE void manageOwners();

    // What follows each picker's answer (tests call them directly).
    QCoro::Task<> applyDue(DatePickResult picked);
    QCoro::Task<> applyMembers(QStringList chosen);
    QCoro::Task<> applyOwners(QStringList chosen);

    // The candidates offered: every profile that is neither a bot nor disabled.
    QList<Profile> candidates() const;

Q_SIGNALS:
    void busyChanged();

protected:
    // Keeps the directory loaded, so that the pickers offer everyone at the first tap.
    void listenMore(std::vector<ProviderSubscription> &subs) override;

private:
    QCoro::Task<> runPickDue();
    QCoro::Task<> runManage(bool owners);
    void setBusy(bool busy);

    bool m_busy = false;
};

} // namespace kv
