/*
 * Holds what the task form shows and edits, and feeds it from the app's providers. The task id
 * must be set before attach, which decides between a new task and an edit and subscribes to the
 * user, the people and, for an edit, the task itself. Seeding happens once, so later provider
 * updates do not overwrite the user's input. Picked, dropped and pasted images all end in
 * addIntake, and both people fields go through toggleIn. Changes of width or saving state are
 * republished to the window chrome, whose button leads back to save.
 */
#include "features/tasks/form/task_form_state.h"

#include "features/tasks/form/due_chips.h"
#include "features/tasks/form/task_form_header.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "services/media/clipboard_images_paste.h"
#include "utils/clock.h"
#include "utils/text/task_description.h"

#include <QColor>
#include <QUrl>
#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Counting starts at 1 because 0 means no owner in the header notifier. Numbers are not reused, so
// a closed form cannot clear the state of a later one.
quint64 nextFormNumber()
{
    static quint64 n = 0;
    return ++n;
}

// URLs that are not local files, such as web links, are dropped without a message.
QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

Profile fromMini(const MiniProfile &p)
{
    return formProfile(p.id().value_or(QString()), p.displayName(), p.avatarUrl());
}

// Removes the person when present, otherwise adds them at the end. With no person given it can
// only remove, which is how the remove methods use it, and an unknown id leaves the list as it
// was. The work is done on a copy that is then set as a whole.
void toggleIn(ChosenPeopleModel *field, const std::optional<Profile> &person, const QString &id)
{
    QList<Profile> people = field->items();
    if (field->contains(id))
        people.removeIf([&](const Profile &p) { return p.id() == id; });
    else if (person)
        people << *person;
    field->setPeople(people);
}

} // namespace

TaskFormState::TaskFormState(QObject *parent)
    : QObject(parent), m_formNumber(nextFormNumber()), m_candidates(std::make_shared<PeopleCandidates>()),
      m_members(new ChosenPeopleModel(this)), m_owners(new ChosenPeopleModel(this)),
      m_memberSearch(new PeoplePickModel(this)), m_ownerSearch(new PeoplePickModel(this)),
      m_images(new DescImagesModel(this)), m_drafts(new SubtaskDraftsModel(this))
{
    // The pickers mark who is already chosen, so both search models follow the two fields through
    // syncChosen.
    connect(m_members, &ChosenPeopleModel::countChanged, this, &TaskFormState::syncChosen);
    connect(m_owners, &ChosenPeopleModel::countChanged, this, &TaskFormState::syncChosen);
}

TaskFormState::~TaskFormState()
{
    // The chrome's button goes once this form is gone, unless another form published its own meanwhile.
    if (const std::shared_ptr<TaskFormHeaderNotifier> header = m_header.lock()) {
        // The queued call runs after this object is gone, so it must not capture this: it carries
        // the number by value and keeps the notifier alive through its shared pointer.
        const quint64 number = m_formNumber;
        QMetaObject::invokeMethod(header.get(), [header, number] { header->clearIfOwnedBy(number); }, Qt::QueuedConnection);
    }
}

// Works once; later calls and a null container do nothing. From then on the task id is fixed, as
// the subscriptions below depend on it.
void TaskFormState::attach(ProviderContainer *container)
{
    if (m_container || !container)
        return;
    m_container = container;
    // The callbacks hold a guarded pointer, so one that runs after the form is destroyed does
    // nothing.
    QPointer<TaskFormState> self(this);
    m_subs.push_back(container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (self)
            self->m_me = id ? *id : QString();
    }, true));
    if (!editing()) {
        // A new task starts with the signed-in user as its owner (once, when the profile is known).
        m_subs.push_back(container->listen<std::optional<Profile>>(
            currentProfileProvider, [self](const std::shared_ptr<std::optional<Profile>> &profile) {
                // An update without a profile is skipped and leaves the flag unset, so the first
                // real profile still seeds the owner. Later ones are ignored, which keeps an owner
                // list the user has changed since.
                if (!self || self->m_ownerSeeded || !profile || !*profile)
                    return;
                self->m_ownerSeeded = true;
                const Profile &me = **profile;
                self->m_owners->setPeople({formProfile(me.id(), me.displayName(), me.avatarUrl())});
            }, true));
    } else {
        m_subs.push_back(container->listen<std::optional<Task>>(
            taskByIdProvider(m_taskId), [self](const std::shared_ptr<std::optional<Task>> &task) {
                // Waits for the first update that carries a task. A reload of the same task
                // afterwards does not touch what the user is editing.
                if (self && !self->m_seeded && task && *task)
                    self->seedFromTask(**task);
            }, true));
    }
    m_subs.push_back(container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            // While the profiles are loading without a value, or failed without one, the pickers
            // get an empty list.
            if (self)
                self->setCandidates(v && v->hasValue() ? v->value() : QList<Profile>());
        }, true));
    // Needed here because a width set before attach could not be published without a container.
    publishHeader();
}

void TaskFormState::setTaskId(const QString &id)
{
    if (m_container || id == m_taskId)
        return; // fixed once attached
    m_taskId = id;
    Q_EMIT taskIdChanged();
}

QString TaskFormState::heading() const
{
    return editing() ? u"Sửa nhiệm vụ"_s : u"Nhiệm vụ mới"_s;
}

QVariantList TaskFormState::priorityOptions()
{
    // The colours are written as alpha, red, green, blue; fromRgba reads the leading FF as fully
    // opaque.
    const auto option = [](const QString &value, const QString &label, QRgb color) {
        return QVariantMap{{u"value"_s, value}, {u"label"_s, label}, {u"color"_s, QColor::fromRgba(color)}};
    };
    return {option(u"low"_s, u"Thấp"_s, 0xFF6B7280), option(u"medium"_s, u"Trung bình"_s, 0xFFD97706),
            option(u"high"_s, u"Cao"_s, 0xFFDC2626)};
}

void TaskFormState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void TaskFormState::setDescriptionText(const QString &text)
{
    if (text == m_descriptionText)
        return;
    m_descriptionText = text;
    Q_EMIT descriptionTextChanged();
}

void TaskFormState::setPriority(const QString &priority)
{
    // Values other than the three offered are ignored. Seeding from a stored task bypasses this
    // setter for that reason.
    if (priority == m_priority || (priority != u"low" && priority != u"medium" && priority != u"high"))
        return;
    m_priority = priority;
    Q_EMIT priorityChanged();
}

QString TaskFormState::dueDateLine() const
{
    return kv::dueDateLine(m_due);
}

QString TaskFormState::dueTimeLine() const
{
    return kv::dueTimeLine(m_due);
}

QVariantList TaskFormState::dueChips() const
{
    return dueChipsForView(quickDueChips(clock().now().toLocalTime().date(), m_due));
}

void TaskFormState::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    Q_EMIT wideChanged();
    publishHeader();
}

void TaskFormState::setDue(const QVariant &due)
{
    const QDateTime value = due.toDateTime();
    std::optional<QDateTime> next;
    // A string counts as no date even if it would convert, and so does an invalid value; both
    // clear the due date. Valid dates are kept in local time.
    if (due.userType() != QMetaType::QString && value.isValid())
        next = value.toLocalTime();
    if (next == m_due)
        return;
    m_due = next;
    Q_EMIT dueChanged();
}

void TaskFormState::applyDueChip(int index)
{
    // Rebuilt from the same inputs as dueChips, so the index refers to the same order of chips.
    // The range check covers an index that no longer fits.
    const QList<DueChip> chips = quickDueChips(clock().now().toLocalTime().date(), m_due);
    if (index < 0 || index >= chips.size())
        return;
    m_due = chips.at(index).value;
    Q_EMIT dueChanged();
}

void TaskFormState::toggleMember(const QString &id)
{
    // The person is looked up among the member picker's candidates; an id not found there can
    // still be removed but not added.
    toggleIn(m_members, m_memberSearch->candidate(id), id);
}

void TaskFormState::toggleOwner(const QString &id)
{
    toggleIn(m_owners, m_ownerSearch->candidate(id), id);
}

void TaskFormState::removeMember(const QString &id)
{
    if (m_members->contains(id))
        toggleIn(m_members, std::nullopt, id);
}

void TaskFormState::removeOwner(const QString &id)
{
    if (m_owners->contains(id))
        toggleIn(m_owners, std::nullopt, id);
}

void TaskFormState::syncChosen()
{
    m_memberSearch->setChosen(m_members->ids());
    m_ownerSearch->setChosen(m_owners->ids());
}

void TaskFormState::setCandidates(const QList<Profile> &profiles)
{
    // Both pickers share one new candidate object, swapped in as a whole instead of changing the
    // one they hold.
    m_candidates = std::make_shared<PeopleCandidates>(profiles);
    m_memberSearch->setCandidates(m_candidates);
    m_ownerSearch->setCandidates(m_candidates);
}

void TaskFormState::addPickedFiles(const QList<QUrl> &urls)
{
    addIntake(intakePickedFiles(localPaths(urls)));
}

void TaskFormState::addDroppedFiles(const QList<QUrl> &urls)
{
    addIntake(intakeDroppedFiles(localPaths(urls)));
}

void TaskFormState::addPastedPaths(const QStringList &paths)
{
    addIntake(intakeDroppedFiles(paths));
}

void TaskFormState::addPastedImages(const QVariantList &images)
{
    QList<PastedImage> list;
    // Entries that are not pasted images are skipped, so a mixed list still yields the usable
    // ones.
    for (const QVariant &v : images)
        if (v.canConvert<PastedImage>())
            list << v.value<PastedImage>();
    addPastedImageList(list);
}

void TaskFormState::addPastedImageList(const QList<PastedImage> &images)
{
    addIntake(intakePastedImages(images));
}

// Common end of the image sources. Each rejected item shows its own error while the accepted ones
// are still added; the info text appears only when no image was accepted.
void TaskFormState::addIntake(const DescIntake &intake)
{
    for (const QString &error : intake.errors)
        Q_EMIT errorToast(error);
    m_images->append(intake.images);
    if (intake.images.isEmpty() && !intake.info.isEmpty())
        Q_EMIT infoToast(intake.info);
}

void TaskFormState::pasteImagesFromMenu()
{
    pasteClipboardImages(
        this, [this](const QList<PastedImage> &images) { addPastedImageList(images); },
        [this] { Q_EMIT infoToast(kNoClipboardImageText); });
}

void TaskFormState::removeImage(int index)
{
    m_images->removeAt(index);
}

void TaskFormState::putDraft(int position, const SubtaskDraft &draft)
{
    m_drafts->put(position, draft);
}

void TaskFormState::removeDraft(int position)
{
    m_drafts->removeAt(position);
}

QList<SubtaskDraft> TaskFormState::draftList() const
{
    return m_drafts->list();
}

// Fills the form from the stored task and marks it as seeded at the end, after all the fields are
// in place.
void TaskFormState::seedFromTask(const Task &task)
{
    setTitle(task.title());
    const TaskDescriptionParts parts = parseTaskDescription(task.description());
    setDescriptionText(parts.text);
    QList<DescImage> images;
    // Stored images become remote entries that carry their URL, so a save reuses the URL and
    // uploads nothing for them.
    for (const QString &url : parts.imageUrls)
        images << DescImage::remote(url);
    m_images->reset(images);
    // Taken as stored, even outside the three the picker offers: a save writes back what the user did
    // not change.
    if (task.priority() != m_priority) {
        m_priority = task.priority();
        Q_EMIT priorityChanged();
    }
    m_due = task.dueDate();
    Q_EMIT dueChanged();
    // Owners with a profile come first, without repeats. Ids that have none are added under a
    // placeholder name, so a save does not lose them: profile a with stored ids [a, b] gives a,
    // then b as "Ai đó".
    QList<Profile> owners;
    QStringList ownerIds;
    for (const MiniProfile &p : task.ownerList())
        if (p.id() && !ownerIds.contains(*p.id())) {
            owners << fromMini(p);
            ownerIds << *p.id();
        }
    for (const QString &id : task.assignedByIds())
        if (!ownerIds.contains(id)) {
            owners << formProfile(id, u"Ai đó"_s, std::nullopt);
            ownerIds << id;
        }
    m_owners->setPeople(owners);
    QList<Profile> members;
    for (const MiniProfile &p : task.assigneeList())
        if (p.id())
            members << fromMini(p);
    m_members->setPeople(members);
    m_seeded = true;
    Q_EMIT seededChanged();
}

// Empty for a new task, before attach, or when the provider has no task to give; runSave handles
// an edit without it.
std::optional<Task> TaskFormState::currentTask() const
{
    if (!m_container || !editing())
        return std::nullopt;
    const std::shared_ptr<std::optional<Task>> task = m_container->read(taskByIdProvider(m_taskId));
    return task ? *task : std::nullopt;
}

// Each real change also goes to the chrome, which disables its save action while the flag is set.
void TaskFormState::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
    publishHeader();
}

void TaskFormState::publishHeader()
{
    // Nothing is published before attach or in a narrow window, so the notifier is not even read
    // then.
    if (!m_container || !m_wide)
        return;
    const std::shared_ptr<TaskFormHeaderNotifier> header = m_container->read(taskFormHeaderProvider);
    // Remembered so that the destructor can reach the notifier without going through the
    // container.
    m_header = header;
    QPointer<TaskFormState> self(this);
    // The notifier is app-wide and can outlive this form, so the action it stores checks that the
    // form still exists.
    header->publish(m_formNumber, m_saving, [self] {
        if (self)
            self->save();
    });
}

void TaskFormState::save()
{
    if (m_saving)
        return;
    // The coroutine runs up to its first wait within this call and then continues on its own; its
    // outcome arrives through the toasts and finished, not through the returned task.
    QCoro::Task<> task = runSave();
    Q_UNUSED(task);
}

} // namespace kv
