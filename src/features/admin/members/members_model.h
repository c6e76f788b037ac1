#pragma once

#include "features/admin/people/people_index.h"
#include "models/profile.h"
#include "state/provider.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace kv {

// "Quản lý thành viên": every account (bots too) in the server's order, narrowed by the search (the
// name, or the profile's stored e-mail). An administrator viewer also sees each person's sign-in
// e-mail, looked up once per person when its row is first shown. Filtering announces removed and
// inserted rows, never a reset.
class MembersModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool viewerIsAdmin READ viewerIsAdmin NOTIFY viewerChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum State { Loading, Failed, Ready };
    Q_ENUM(State)
    enum Role {
        IdRole = Qt::UserRole + 1,
        ProfileRole,
        DisplayNameRole,
        AvatarUrlRole,
        RolePillRole, // "Admin", "Thành viên", or "" for a bot
        LockedRole,
        IsBotRole,
        IsSelfRole,
        EmailRole, // the sign-in e-mail, for an administrator viewer once known; else ""
    };
    Q_ENUM(Role)

    explicit MembersModel(QObject *parent = nullptr);
    ~MembersModel() override;

    void attach(ProviderContainer *container);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString &query() const { return m_query; }
    // Trimmed and lower-cased.
    void setQuery(const QString &text);
    bool viewerIsAdmin() const { return m_viewer && m_viewer->isAdmin(); }
    State state() const { return m_state; }
    int count() const { return int(m_rows.size()); }

    // Reads the people again ("Thử lại").
    Q_INVOKABLE void reload();
    // The e-mail already looked up for a person, or "" (the detail dialog reads it once).
    Q_INVOKABLE QString knownEmail(const QString &userId) const;

    // For tests and the benchmark: the list and the viewer without a container.
    void setPeople(const QList<Profile> &people);
    void setViewer(const std::optional<Profile> &viewer);

Q_SIGNALS:
    void queryChanged();
    void viewerChanged();
    void stateChanged();
    void countChanged();

private:
    struct Entry
    {
        Profile profile;
        PersonKeys keys;
    };
    void applyFilter();
    void lookUpEmail(const QString &userId) const;

    QPointer<QObject> m_guard;
    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    std::vector<Entry> m_people;
    QList<int> m_rows; // indexes into m_people
    QString m_query;
    std::optional<Profile> m_viewer;
    State m_state = Loading;
    mutable QHash<QString, QString> m_emails;
    mutable QHash<QString, std::shared_ptr<ProviderSubscription>> m_emailSubs;
};

} // namespace kv
