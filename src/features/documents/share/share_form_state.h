#pragma once

#include "features/documents/erp/erp_records.h"
#include "features/documents/share/doc_share_notices.h"
#include "features/documents/share/employee_picker_model.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {



// "Đã chia sẻ cho G người", then " · K đã có quyền", " · M thiếu email", " · Google đã gửi mail mời
// đăng ký" and " · F lỗi" for those that apply.
QString shareSummaryText(const ShareSummary &summary);

// What the share sheets have in common: the people picked (in picking order), the role for new shares,
// the chat-notice switch, the running share and the wide window's inline picker. A share takes a
// snapshot of the ids, the role and the switch when it starts and uses it throughout, so changes made
// while it runs apply to the next one; afterwards only the snapshot's people leave the picked list.
// The view fills the seams (toasts, confirmations, the narrow window's picker sheet) and calls close()
// when the sheet goes; every step after a wait then ends silently.
class ShareFormState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList pickedIds READ pickedIds NOTIFY pickedChanged)
    Q_PROPERTY(QStringList pickedNames READ pickedNames NOTIFY pickedChanged)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY pickedChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(bool notify READ notify WRITE setNotify NOTIFY notifyChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
    Q_PROPERTY(bool inlinePicker READ inlinePicker WRITE setInlinePicker NOTIFY inlinePickerChanged)

public:
    // Seams.
    std::function<void(const QString &message, bool error)> toast;
    std::function<QCoro::Task<bool>(QString title, QString message, QString confirmLabel)> confirm;
    // The narrow window's picker sheet: the chosen people, or none when it was closed without "Xong".
    std::function<QCoro::Task<std::optional<QList<DirectoryEmployee>>>(QStringList alreadyGranted, QStringList selected)> pickPeople;

    explicit ShareFormState(QObject *parent = nullptr);

    QStringList pickedIds() const;
    QStringList pickedNames() const;
    int pickedCount() const { return int(m_picked.size()); }
    const QList<DirectoryEmployee> &picked() const { return m_picked; }
    void setPicked(QList<DirectoryEmployee> people);
    const QString &role() const { return m_role; }
    void setRole(const QString &role);
    bool notify() const { return m_notify; }
    void setNotify(bool on);
    bool sharing() const { return m_sharing; }
    bool inlinePicker() const { return m_inlinePicker; }
    void setInlinePicker(bool on);
    bool isClosed() const { return m_closed; }

    Q_INVOKABLE void removePicked(const QString &id);
    // "Chọn nhân sự…": the inline picker on wide windows, the picker sheet on narrow ones.
    Q_INVOKABLE void openPicker(bool wide);
    // The inline picker's "Xong": its choice replaces the picked people.
    Q_INVOKABLE void pickerDone(kv::EmployeePickerModel *picker);
    // The sheet has gone.
    Q_INVOKABLE void close() { m_closed = true; }
    // The employee ids that already hold a permission (none here; the document sheet knows them).
    Q_INVOKABLE virtual QStringList alreadyGrantedIds() const { return {}; }

    QCoro::Task<> openPickerTask(bool wide);

Q_SIGNALS:
    void pickedChanged();
    void roleChanged();
    void notifyChanged();
    void sharingChanged();
    void inlinePickerChanged();

protected:
    struct Run
    {
        QStringList ids;
        QString role;
        bool notify = true;
    };
    Run snapshot() const;
    void removePickedIds(const QStringList &ids);
    void setSharing(bool on);
    void say(const QString &message, bool error);

private:
    QList<DirectoryEmployee> m_picked;
    QString m_role = QStringLiteral("reader");
    bool m_notify = true;
    bool m_sharing = false;
    bool m_inlinePicker = false;
    bool m_closed = false;
};

} // namespace kv
