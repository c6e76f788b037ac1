#pragma once

#include "feature/task_actions.h"
#include "features/tasks/models/task_detail_records.h"
#include "features/tasks/sections/deadline_texts.h"
#include "features/tasks/sections/task_section_state.h"

#include <QSet>
#include <QVariantList>

#include <QCoro/QCoroTask>

namespace kv {

// The deadline area under the properties card: the pending extension banner ("Đồng ý" / "Từ chối" for
// owners, "Đổi yêu cầu" / "Huỷ yêu cầu" for the requester, a note for others), the commitment section
// "Cam kết & gia hạn" for members who are not owners, the members who committed to the current due, and
// "Nhắc thành viên làm nhiệm vụ" for owners. Each block's procedure calls are single-flight: while one
// runs, `running` names it, the block's buttons are disabled and further calls do nothing.
class TaskDeadlineArea : public kv::TaskSectionState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showBanner READ showBanner NOTIFY changed)
    Q_PROPERTY(QString requestLine READ requestLine NOTIFY changed)
    Q_PROPERTY(QString reasonLine READ reasonLine NOTIFY changed)
    Q_PROPERTY(int bannerRole READ bannerRole NOTIFY changed)
    Q_PROPERTY(bool showCommit READ showCommit NOTIFY changed)
    Q_PROPERTY(QVariantList confirmed READ confirmed NOTIFY changed)
    Q_PROPERTY(bool showRemind READ showRemind NOTIFY changed)
    Q_PROPERTY(QString bannerRunning READ bannerRunning NOTIFY runningChanged)
    Q_PROPERTY(bool commitBusy READ commitBusy NOTIFY runningChanged)
    Q_PROPERTY(bool remindBusy READ remindBusy NOTIFY runningChanged)

public:
    // Who looks at the banner.
    enum BannerRole { Owner, Requester, Other };
    Q_ENUM(BannerRole)

    explicit TaskDeadlineArea(QObject *parent = nullptr);

    bool showBanner() const { return m_pending.has_value(); }
    QString requestLine() const;
    QString reasonLine() const; // "Lý do: …", "" without a reason
    int bannerRole() const;
    bool showCommit() const;
    QVariantList confirmed() const; // {name, avatar}
    bool showRemind() const;
    // "approve", "reject", "change", "cancel" or "".
    const QString &bannerRunning() const { return m_bannerRunning; }
    bool commitBusy() const { return m_commitBusy; }
    bool remindBusy() const { return m_remindBusy; }

    Q_INVOKABLE void decide(bool approve);
    Q_INVOKABLE void change();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void requestExtension();
    // With one remindable member, reminds them at once; otherwise asks "Nhắc thành viên nào?" first.
    Q_INVOKABLE void remind();
    // Reminds these members one after another and shows one toast (tests call it directly).
    QCoro::Task<> remindMembers(QList<MiniProfile> members);

Q_SIGNALS:
    void runningChanged();

protected:
    void listenMore(std::vector<ProviderSubscription> &subs) override;
    void inputsChanged() override;

private:
    QCoro::Task<> runDecide(bool approve);
    QCoro::Task<> runChange();
    QCoro::Task<> runCancel();
    QCoro::Task<> runConfirm();
    QCoro::Task<> runRequest();
    QCoro::Task<> runRemind();
    void setBannerRunning(const QString &what);
    void setCommitBusy(bool busy);
    void setRemindBusy(bool busy);
    QCoro::Task<std::optional<ExtensionRequest>> askForExtension();

    std::optional<PendingAction> m_pending;
    QList<DeadlineAck> m_acks;
    QString m_bannerRunning;
    bool m_commitBusy = false;
    bool m_remindBusy = false;
};

// "Nhắc thành viên nào?": the remindable members with a check box each, none checked at the start; "Chọn
// tất cả" / "Bỏ chọn hết"; the button "Nhắc N người" sends the checked ones in list order.
class RemindChoiceState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the deadline area")
    Q_PROPERTY(QVariantList members READ members NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString selectAllText READ selectAllText NOTIFY selectionChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY selectionChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY selectionChanged)

public:
    explicit RemindChoiceState(QList<MiniProfile> members, QObject *parent = nullptr);

    QVariantList members() const; // {id, name, avatar, selected}
    bool allSelected() const;
    QString selectAllText() const;
    QString buttonText() const;
    bool canSend() const { return !m_selected.isEmpty(); }
    // The selected members in list order.
    QList<MiniProfile> chosen() const;

    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void toggleAll();

Q_SIGNALS:
    void selectionChanged();

private:
    QList<MiniProfile> m_members;
    QSet<QString> m_selected;
};

// Shows a deadline toast of its kind.
void showDeadlineToast(const DeadlineToast &toast);

} // namespace kv
