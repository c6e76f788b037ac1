#pragma once

#include "features/group_info/rights/group_rights.h"
#include "models/profile.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// The members card's rows: the members in the backend's order, narrowed by the search, each with its
// subtitle, mute state and the buttons the viewer's rights allow.
class MemberListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(bool searchShown READ searchShown NOTIFY rowsChanged)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY rowsChanged)
    Q_PROPERTY(QString query READ query NOTIFY rowsChanged)

public:
    enum Role {
        ProfileRole = Qt::UserRole + 1,
        IdRole,
        NameRole,
        AvatarRole,
        SubtitleRole,
        CreatorRole,
        SelfRole,
        MutedRole,
        ShowsMuteBadgeRole,
        MayMuteRole,
        MayMessageRole,
        MayRemoveRole,
    };

    // More members than this bring the search field.
    static constexpr int kSearchFrom = 9;

    explicit MemberListModel(QObject *parent = nullptr);

    void setMembers(QList<Profile> members);
    void setRights(const GroupRights &rights);
    void setMutedIds(QSet<QString> muted);
    // The field's text; the query is it trimmed and folded with normalizeVn.
    Q_INVOKABLE void setSearchText(const QString &text);

    bool searchShown() const { return m_members.size() >= kSearchFrom; }
    bool noMatch() const { return !m_query.isEmpty() && m_rows.isEmpty(); }
    const QString &query() const { return m_query; }
    const QList<Profile> &members() const { return m_members; }
    // The profile of a listed member, or none.
    std::optional<Profile> member(const QString &userId) const;
    Q_INVOKABLE QVariant profile(const QString &userId) const;
    bool isMuted(const QString &userId) const { return m_muted.contains(userId); }

    // "Người tạo nhóm", "Quản trị viên" or "Thành viên".
    static QString subtitleFor(const Profile &member, const QString &creatorId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void rowsChanged();

private:
    void rebuild();

    QList<Profile> m_members;
    QList<Profile> m_rows;
    GroupRights m_rights;
    QSet<QString> m_muted;
    QString m_query;
};

} // namespace kv
