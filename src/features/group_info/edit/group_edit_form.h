#pragma once

#include "state/provider.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The form that renames a group and changes its description. Starts from the group's values; saving
// sends the trimmed name and the trimmed description (null when blank), waits for the group list to
// reload, then reports `saved`. Toasts go out through `notice`.
class GroupEditForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY formChanged)
    Q_PROPERTY(bool notification READ notification WRITE setNotification NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString nameLabel READ nameLabel NOTIFY formChanged)
    Q_PROPERTY(QString nameIcon READ nameIcon NOTIFY formChanged)

public:
    enum NoticeKind { Success, Error, Info };
    Q_ENUM(NoticeKind)

    explicit GroupEditForm(QObject *parent = nullptr);

    void attach(ProviderContainer *container) { if (!m_container) m_container = container; }

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &id) { m_groupId = id; Q_EMIT formChanged(); }
    bool notification() const { return m_notification; }
    void setNotification(bool on) { m_notification = on; Q_EMIT formChanged(); }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { if (name != m_name) { m_name = name; Q_EMIT formChanged(); } }
    const QString &description() const { return m_description; }
    void setDescription(const QString &d) { if (d != m_description) { m_description = d; Q_EMIT formChanged(); } }
    bool busy() const { return m_busy; }
    QString title() const;
    QString nameLabel() const;
    QString nameIcon() const;

    QCoro::Task<> save();
    Q_INVOKABLE void submit() { if (!m_busy) save(); }

Q_SIGNALS:
    void formChanged();
    void busyChanged();
    void notice(kv::GroupEditForm::NoticeKind kind, const QString &message);
    void saved();

private:
    void setBusy(bool busy);

    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    bool m_notification = false;
    QString m_name;
    QString m_description;
    bool m_busy = false;
};

} // namespace kv
