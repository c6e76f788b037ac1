#pragma once

#include "features/chat/group_create/create_group_kind.h"
#include "features/chat/group_create/create_group_people.h"
#include "state/provider.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

// The state of the group creation page: the kind of chat, the typed name and description, the search
// over the people a group can take, the people picked, and the create step. Made by the page's view; it
// watches the profiles, the departments and the signed-in user through the window's provider container.
// The view shows `infoToast`/`errorToast` and opens the new chat on `created`.
class CreateGroupController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool isTopic READ isTopic NOTIFY typeChanged)
    Q_PROPERTY(bool isBot READ isBot NOTIFY typeChanged)
    Q_PROPERTY(QString title READ title NOTIFY typeChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY typeChanged)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY typeChanged)
    Q_PROPERTY(QString nameLabel READ nameLabel NOTIFY typeChanged)
    Q_PROPERTY(QString nameIcon READ nameIcon NOTIFY typeChanged)
    Q_PROPERTY(QString peopleHeader READ peopleHeader NOTIFY typeChanged)
    Q_PROPERTY(bool selectAllShown READ selectAllShown NOTIFY typeChanged)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

    Q_PROPERTY(kv::CreateGroupController::PeopleState peopleState READ peopleState NOTIFY peopleChanged)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY peopleChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedHeading READ selectedHeading NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool selectAllEnabled READ selectAllEnabled NOTIFY selectionChanged)
    Q_PROPERTY(QString selectAllLabel READ selectAllLabel NOTIFY selectionChanged)
    Q_PROPERTY(QString selectAllIcon READ selectAllIcon NOTIFY selectionChanged)
    Q_PROPERTY(kv::CreateGroupPeopleModel *people READ people CONSTANT)
    Q_PROPERTY(kv::CreateGroupPeopleModel *selectedPeople READ selectedPeople CONSTANT)

public:
    enum PeopleState { Loading, Failed, Ready };
    Q_ENUM(PeopleState)

    static inline const QString kNobodyPicked = QStringLiteral("Vui lòng chọn ít nhất 1 người để tạo nhóm");
    static inline const QString kPeopleFailed = QStringLiteral("Không tải được danh sách người dùng");

    explicit CreateGroupController(QObject *parent = nullptr);
    ~CreateGroupController() override;

    // Starts watching through `container` (once; the view calls it when it is complete).
    void attach(ProviderContainer *container);

    QString type() const { return m_kind.typeText(); }
    // "topic" and "bot" choose those kinds; anything else is an ordinary group.
    void setType(const QString &type);
    bool isTopic() const { return m_kind.isTopic(); }
    bool isBot() const { return m_kind.isBot(); }
    QString title() const { return m_kind.title(); }
    QString bannerText() const { return m_kind.bannerText(); }
    QString bannerIcon() const { return m_kind.bannerIcon(); }
    QString nameLabel() const { return m_kind.nameLabel(); }
    QString nameIcon() const { return m_kind.nameIcon(); }
    QString peopleHeader() const { return m_kind.peopleHeader(); }
    bool selectAllShown() const { return m_kind.hasSelectAll(); }

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    // The search text as typed is trimmed and normalised; this is that form.
    const QString &query() const { return m_query; }
    Q_INVOKABLE void setSearchText(const QString &text);
    bool busy() const { return m_busy; }

    PeopleState peopleState() const;
    bool noMatch() const { return peopleState() == Ready && m_people->count() == 0; }
    int selectedCount() const { return int(m_selected.size()); }
    QString selectedHeading() const;
    bool allSelected() const;
    bool selectAllEnabled() const { return !m_candidates.isEmpty(); }
    QString selectAllLabel() const;
    QString selectAllIcon() const;
    CreateGroupPeopleModel *people() const { return m_people; }
    CreateGroupPeopleModel *selectedPeople() const { return m_selectedPeople; }

    bool isSelected(const QString &userId) const { return m_selected.contains(userId); }
    Q_INVOKABLE void toggle(const QString &userId);
    Q_INVOKABLE void setSelected(const QString &userId, bool selected);
    // "Chọn tất cả" / "Bỏ chọn": over every eligible person, whatever the search.
    Q_INVOKABLE void toggleAll();

    // The "Tạo" button: nothing while a create runs.
    Q_INVOKABLE void submit();
    // Checks the form, calls `create_group`, waits for the group list to hold the new chat and then
    // announces `created`; a refusal or failure keeps the form as typed.
    QCoro::Task<> create();

Q_SIGNALS:
    void typeChanged();
    void nameChanged();
    void descriptionChanged();
    void queryChanged();
    void busyChanged();
    void peopleChanged();
    void selectionChanged();
    void infoToast(const QString &message);
    void errorToast(const QString &message);
    // The new chat is in the group list: the view goes to "/chat/" + id.
    void created(const QString &groupId);

private:
    void setBusy(bool busy);
    void rebuildCandidates();
    void refreshRows();
    // The ids to send: the picked people in the order they were picked, never the signed-in user.
    QStringList memberIds() const;

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    CreateGroupKind m_kind;
    QString m_name;
    QString m_description;
    QString m_query;
    bool m_busy = false;
    QString m_me;
    std::optional<AsyncValue<QList<Profile>>> m_profiles;
    QHash<QString, QString> m_departments;
    CreateGroupCandidates m_candidates;
    QStringList m_selectedOrder;
    QSet<QString> m_selected;
    CreateGroupPeopleModel *m_people;
    CreateGroupPeopleModel *m_selectedPeople;
};

} // namespace kv
