#pragma once

#include "models/profile.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

// Everybody who is not locked, by display name; loaded once and kept for the rest of the run.
extern const Provider<AsyncValue<QList<Profile>>> activeProfilesProvider;

// The people a group can take, filtered by name or department: never its members, bot accounts only in
// a notification channel, never locked accounts.
QList<Profile> addCandidates(const QList<Profile> &active, const QSet<QString> &memberIds,
                             const QHash<QString, QString> &departments, bool notification, const QString &query);

// The add-people dialog of a group: the candidates, the selection (kept across searches, in the order
// of selection) and the additions, one after another. After a failure part-way, those already added
// leave the selection and the members reload, so that trying again sends only the rest.
class AddMemberController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY setupChanged)
    Q_PROPERTY(bool notification READ notification WRITE setNotification NOTIFY setupChanged)
    Q_PROPERTY(QString title READ title NOTIFY setupChanged)
    Q_PROPERTY(kv::AddMemberController::PeopleState peopleState READ peopleState NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY rowsChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY rowsChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY rowsChanged)

public:
    enum PeopleState { Loading, Failed, Ready };
    Q_ENUM(PeopleState)
    enum NoticeKind { Success, Error, Info };
    Q_ENUM(NoticeKind)

    explicit AddMemberController(QObject *parent = nullptr);
    ~AddMemberController() override;

    void attach(ProviderContainer *container);

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &id) { m_groupId = id; Q_EMIT setupChanged(); }
    bool notification() const { return m_notification; }
    void setNotification(bool on) { m_notification = on; Q_EMIT setupChanged(); rebuild(); }
    QString title() const;
    PeopleState peopleState() const;
    QVariantList rows() const;
    const QList<Profile> &candidates() const { return m_candidates; }
    QString emptyText() const;
    int selectedCount() const { return int(m_selected.size()); }
    const QStringList &selected() const { return m_selected; }
    QString buttonText() const;
    bool submitting() const { return m_submitting; }

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggle(const QString &userId);
    QCoro::Task<> submit();
    Q_INVOKABLE void add() { submit(); }

Q_SIGNALS:
    void setupChanged();
    void rowsChanged();
    void notice(kv::AddMemberController::NoticeKind kind, const QString &message);
    void done();

private:
    void subscribe();
    void rebuild();

    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    bool m_notification = false;
    QString m_query;
    std::optional<AsyncValue<QList<Profile>>> m_active;
    QHash<QString, QString> m_departments;
    QSet<QString> m_memberIds;
    QList<Profile> m_candidates;
    QStringList m_selected;
    bool m_submitting = false;
    bool m_closed = false;
    std::vector<ProviderSubscription> m_subs;
};

} // namespace kv
