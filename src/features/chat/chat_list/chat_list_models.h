#pragma once

#include "features/chat/models/group.h"
#include "models/profile.h"
#include "utils/keyed_list_model.h"

namespace kv {

// The chat rows of the chat list, keyed by group id: a search hides and shows runs of rows (one signal
// per run), a new message moves its one row, a changed entry changes in place; never a reset.
class ChatRowsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { GroupRole = Qt::UserRole + 1, GroupIdRole };

    explicit ChatRowsModel(QObject *parent = nullptr);
    int count() const { return int(m_items.size()); }
    const QList<GroupWithPreview> &items() const { return m_items; }
    // The row of that group, or -1.
    int rowOf(const QString &groupId) const;
    // Makes the rows `rows` (later duplicates of an id dropped).
    void setRows(const QList<GroupWithPreview> &rows);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void removeRange(int first, int last);
    void insertRange(int row, const QList<GroupWithPreview> &items);
    void moveRow(int from, int to);
    void replaceAt(int row, const GroupWithPreview &g);

    QList<GroupWithPreview> m_items;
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
