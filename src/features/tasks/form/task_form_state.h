#pragma once

#include "features/tasks/form/desc_images.h"
#include "features/tasks/form/people_models.h"
#include "features/tasks/form/subtask_draft.h"
#include "features/tasks/models/task.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class DescImagesModel;
class TaskFormHeaderNotifier;
class SubtaskDraftsModel;

// The state of the task form: create ("/tasks/new", no task id) or edit ("/tasks/<id>/edit"). It holds the
// title, the description text and its images, the priority, the members and owners with their searches,
// the due, the subtask drafts of a new task, and the save: checks, image uploads, the task row (and its
// subtasks), the edit's activity row, the invitations and the list refresh. The view binds to it and
// shows `infoToast`/`errorToast`; `finished` asks it to leave the page.
class TaskFormState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY taskIdChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY taskIdChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY descriptionTextChanged)
    Q_PROPERTY(QString priority READ priority WRITE setPriority NOTIFY priorityChanged)
    Q_PROPERTY(bool hasDue READ hasDue NOTIFY dueChanged)
    Q_PROPERTY(QDateTime due READ dueValue NOTIFY dueChanged)
    Q_PROPERTY(QString dueDateLine READ dueDateLine NOTIFY dueChanged)
    Q_PROPERTY(QString dueTimeLine READ dueTimeLine NOTIFY dueChanged)
    Q_PROPERTY(QVariantList dueChips READ dueChips NOTIFY dueChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool seeded READ seeded NOTIFY seededChanged)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(kv::ChosenPeopleModel *members READ members CONSTANT)
    Q_PROPERTY(kv::ChosenPeopleModel *owners READ owners CONSTANT)
    Q_PROPERTY(kv::PeoplePickModel *memberSearch READ memberSearch CONSTANT)
    Q_PROPERTY(kv::PeoplePickModel *ownerSearch READ ownerSearch CONSTANT)
    Q_PROPERTY(kv::DescImagesModel *images READ images CONSTANT)
    Q_PROPERTY(kv::SubtaskDraftsModel *drafts READ drafts CONSTANT)
    // [{value, label, color}] for "low", "medium" and "high".
    Q_PROPERTY(QVariantList priorityOptions READ priorityOptions CONSTANT)

public:
    // Uploads one new description image under `fileName` in `folder` and answers its public URL.
    using Uploader = std::function<QCoro::Task<Result<QString>>(DescImage image, QString fileName, QString folder)>;

    explicit TaskFormState(QObject *parent = nullptr);
    ~TaskFormState() override;

    // Starts watching the signed-in user, the people and (in edit mode) the task. Once.
    void attach(ProviderContainer *container);
    void setUploader(Uploader uploader) { m_uploader = std::move(uploader); }

    const QString &taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    bool editing() const { return !m_taskId.isEmpty(); }
    QString heading() const;
    static QVariantList priorityOptions();
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &text);
    const QString &priority() const { return m_priority; }
    void setPriority(const QString &priority);
    bool hasDue() const { return m_due.has_value(); }
    const std::optional<QDateTime> &due() const { return m_due; }
    QDateTime dueValue() const { return m_due.value_or(QDateTime()); }
    QString dueDateLine() const;
    QString dueTimeLine() const;
    QVariantList dueChips() const;
    bool saving() const { return m_saving; }
    bool seeded() const { return m_seeded; }
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    ChosenPeopleModel *members() const { return m_members; }
    ChosenPeopleModel *owners() const { return m_owners; }
    PeoplePickModel *memberSearch() const { return m_memberSearch; }
    PeoplePickModel *ownerSearch() const { return m_ownerSearch; }
    DescImagesModel *images() const { return m_images; }
    SubtaskDraftsModel *drafts() const { return m_drafts; }
    // The candidates the subtask editor offers (not bots, not disabled).
    std::shared_ptr<const PeopleCandidates> candidates() const { return m_candidates; }

    // The due: a date-time sets it, "clear" or an invalid value removes it.
    Q_INVOKABLE void setDue(const QVariant &due);
    Q_INVOKABLE void applyDueChip(int index);
    // A tap on a dropdown row: removes every entry with that id, or appends the person at the end.
    Q_INVOKABLE void toggleMember(const QString &id);
    Q_INVOKABLE void toggleOwner(const QString &id);
    Q_INVOKABLE void removeMember(const QString &id);
    Q_INVOKABLE void removeOwner(const QString &id);

    // Description images: file URLs from the file dialog or a drop, paths of pasted files, pasted
    // pictures (PastedImage values), the context menu's clipboard paste.
    Q_INVOKABLE void addPickedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void addDroppedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void addPastedPaths(const QStringList &paths);
    Q_INVOKABLE void addPastedImages(const QVariantList &images);
    Q_INVOKABLE void pasteImagesFromMenu();
    Q_INVOKABLE void removeImage(int index);
    void addIntake(const DescIntake &intake);
    void addPastedImageList(const QList<PastedImage> &images);

    // Subtask drafts: `position` -1 appends.
    void putDraft(int position, const SubtaskDraft &draft);
    Q_INVOKABLE void removeDraft(int position);
    QList<SubtaskDraft> draftList() const;

    // The save button: nothing while a save runs.
    Q_INVOKABLE void save();
    QCoro::Task<> runSave();

Q_SIGNALS:
    void taskIdChanged();
    void titleChanged();
    void descriptionTextChanged();
    void priorityChanged();
    void dueChanged();
    void savingChanged();
    void seededChanged();
    void wideChanged();
    void infoToast(const QString &message);
    void errorToast(const QString &message);
    // The save is done: the view leaves the page.
    void finished();

private:
    void setSaving(bool saving);
    void publishHeader();
    void seedFromTask(const Task &task);
    void setCandidates(const QList<Profile> &profiles);
    void syncChosen();
    std::optional<Task> currentTask() const;

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    quint64 m_formNumber;
    // The chrome's button state, once this form published to it.
    std::weak_ptr<TaskFormHeaderNotifier> m_header;
    Uploader m_uploader;

    QString m_taskId;
    QString m_me;
    QString m_title;
    QString m_descriptionText;
    QString m_priority = QStringLiteral("medium");
    std::optional<QDateTime> m_due;
    bool m_saving = false;
    bool m_seeded = false;
    bool m_wide = false;
    bool m_ownerSeeded = false;
    // A created task whose subtasks could not be written and whose row could not be taken back: the next
    // save writes only the subtasks to it.
    std::optional<QString> m_createdId;
    std::optional<QString> m_createdCode;

    std::shared_ptr<const PeopleCandidates> m_candidates;
    ChosenPeopleModel *m_members;
    ChosenPeopleModel *m_owners;
    PeoplePickModel *m_memberSearch;
    PeoplePickModel *m_ownerSearch;
    DescImagesModel *m_images;
    SubtaskDraftsModel *m_drafts;
};

// The description images of the form, for its thumbnails: `source` is the picture's URL (a stored image's
// public URL, a local file's URL, or "image://kvtaskdesc/<key>" for pasted bytes).
class DescImagesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SourceRole = Qt::UserRole + 1, StoredRole, NameRole };
    Q_ENUM(Role)

    explicit DescImagesModel(QObject *parent = nullptr);
    ~DescImagesModel() override;

    int count() const { return int(m_images.size()); }
    const QList<DescImage> &list() const { return m_images; }
    void append(const QList<DescImage> &images);
    void removeAt(int index);
    void reset(const QList<DescImage> &images);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The bytes of a pasted picture by its key, for the image provider.
    static QByteArray bytesOf(const QString &key);

Q_SIGNALS:
    void countChanged();

private:
    QList<DescImage> m_images;
    QStringList m_keys;
};

// The subtask drafts of a new task, for their rows.
class SubtaskDraftsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, AssigneeNameRole, AssigneeAvatarRole, DueTextRole, HasDetailsRole };
    Q_ENUM(Role)

    explicit SubtaskDraftsModel(QObject *parent = nullptr);

    int count() const { return int(m_drafts.size()); }
    const QList<SubtaskDraft> &list() const { return m_drafts; }
    void put(int position, const SubtaskDraft &draft);
    void removeAt(int position);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<SubtaskDraft> m_drafts;
};

} // namespace kv
