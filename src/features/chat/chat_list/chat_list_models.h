#pragma once

#include "features/chat/models/group.h"
#include "models/profile.h"
#include "utils/keyed_list_model.h"

namespace kv {

// The chat rows of the chat list (and of the notification channels' sections), keyed by group id: a new
// message moves its one row, a filter removes and inserts rows; never a reset.
class ChatRowsModel : public KeyedListModel<GroupWithPreview>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { GroupRole = Qt::UserRole + 1, GroupIdRole };

    explicit ChatRowsModel(QObject *parent = nullptr);
    int count() const { return rowCount(); }
    void setRows(const QList<GroupWithPreview> &rows);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const GroupWithPreview &g) const override { return g.id(); }
};

// The colleagues a search found, keyed by user id.
class ChatMembersModel : public KeyedListModel<Profile>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ProfileRole = Qt::UserRole + 1, UserIdRole };

    explicit ChatMembersModel(QObject *parent = nullptr);
    int count() const { return rowCount(); }
    void setMembers(const QList<Profile> &members);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const Profile &p) const override { return p.id(); }
};

} // namespace kv
