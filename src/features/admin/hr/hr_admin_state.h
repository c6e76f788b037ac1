#pragma once

#include "features/admin/hr/staff_sections.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace kv {

// One section's people on the HR admin page.
class StaffListModel : public KeyedListModel<StaffRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ProfileRole,
        DisplayNameRole,
        AvatarUrlRole,
        OnlineRole,
        StatusRole,
        LockedRole,
        AdminRole,
        IsSelfRole,
    };
    Q_ENUM(Role)

    using KeyedListModel<StaffRow>::KeyedListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void replace(const QList<StaffRow> &rows) { replaceAll(rows); }

protected:
    QString keyOf(const StaffRow &row) const override { return row.profile.id(); }
};

// "Quản trị nhân sự": everybody but bots, online first, with their last activity or sign-in; head
// counts that ignore the search; rebuilt on every change of the people, presence, sign-in times, search
// and each minute (relative times).
class HrAdminState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int onlineCount READ onlineCount NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY changed)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY changed)
    Q_PROPERTY(kv::StaffListModel *online READ online CONSTANT)
    Q_PROPERTY(kv::StaffListModel *offline READ offline CONSTANT)

public:
    enum State { Loading, Failed, Ready };
    Q_ENUM(State)

    explicit HrAdminState(QObject *parent = nullptr);
    ~HrAdminState() override;

    void attach(ProviderContainer *container);

    State state() const { return m_state; }
    const QString &errorText() const { return m_errorText; }
    int total() const { return m_total; }
    int onlineCount() const { return m_onlineCount; }
    const QString &query() const { return m_query; }
    // As typed: spaces count.
    void setQuery(const QString &query);
    bool noMatch() const { return m_state == Ready && m_onlineRows.rowCount() == 0 && m_offlineRows.rowCount() == 0; }
    QString noMatchText() const { return QStringLiteral("Không tìm thấy \"") + m_query + QLatin1Char('"'); }
    StaffListModel *online() { return &m_onlineRows; }
    StaffListModel *offline() { return &m_offlineRows; }

    // "Làm mới": reads the people again (not the sign-in times).
    Q_INVOKABLE void refresh();

    // Without a container (tests, benchmark).
    void setPeople(const QList<Profile> &people);
    void setPresence(const PresenceState &presence);
    void setSignIns(const LastSignIns &signIns);
    void setSelfId(const QString &id);

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    std::vector<StaffEntry> m_people;
    PresenceState m_presence;
    LastSignIns m_signIns;
    QString m_selfId;
    QString m_query;
    State m_state = Loading;
    QString m_errorText;
    int m_total = 0;
    int m_onlineCount = 0;
    StaffListModel m_onlineRows;
    StaffListModel m_offlineRows;
};

} // namespace kv
