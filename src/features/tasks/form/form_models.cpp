// The form's lists of description images and subtask drafts.
#include "features/tasks/form/task_form_state.h"

#include "features/tasks/form/people_models.h"

#include <QHash>
#include <QUrl>
#include <QUuid>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Pasted pictures by key while some form holds them (the image provider reads them from here).
QHash<QString, QByteArray> &pastedBytes()
{
    // One map serves the whole process, so keys must be unique across all models, not just within
    // one.
    static QHash<QString, QByteArray> bytes;
    return bytes;
}

} // namespace

DescImagesModel::DescImagesModel(QObject *parent) : QAbstractListModel(parent) {}

DescImagesModel::~DescImagesModel()
{
    // The map outlives the model, so pictures still held here must be taken out or their bytes
    // would stay in memory.
    for (const QString &key : std::as_const(m_keys))
        pastedBytes().remove(key);
}

QByteArray DescImagesModel::bytesOf(const QString &key)
{
    // An unknown or already removed key gives an empty array.
    return pastedBytes().value(key);
}

void DescImagesModel::append(const QList<DescImage> &images)
{
    if (images.isEmpty())
        return;
    // The last row is inclusive: with 2 images held and 3 added, the new rows are 2 to 4.
    beginInsertRows({}, int(m_images.size()), int(m_images.size() + images.size()) - 1);
    for (const DescImage &image : images) {
        QString key;
        // Only images with bytes get a key. The others get an empty one, which keeps m_keys and
        // m_images the same length, so one row number serves both lists.
        if (!image.bytes.isEmpty()) {
            key = QUuid::createUuid().toString(QUuid::WithoutBraces);
            pastedBytes().insert(key, image.bytes);
        }
        m_images << image;
        m_keys << key;
    }
    endInsertRows();
    Q_EMIT countChanged();
}

void DescImagesModel::removeAt(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    beginRemoveRows({}, index, index);
    // This must come before m_keys loses the entry, since the key is read from there. For a stored
    // or local image the key is empty and nothing is removed, as inserted keys are never empty.
    pastedBytes().remove(m_keys.at(index));
    m_images.removeAt(index);
    m_keys.removeAt(index);
    endRemoveRows();
    Q_EMIT countChanged();
}

void DescImagesModel::reset(const QList<DescImage> &images)
{
    // Going through removeAt releases the bytes of each pasted picture. Starting at the end means
    // the remaining rows never shift; countChanged is sent for each removal and once more if
    // anything is appended.
    while (!m_images.isEmpty())
        removeAt(int(m_images.size()) - 1);
    append(images);
}

int DescImagesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_images.size());
}

QVariant DescImagesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DescImage &image = m_images.at(index.row());
    switch (role) {
    case SourceRole:
        // The URL wins, then the local path; what is left is a pasted picture, addressed by the
        // key under which bytesOf finds its bytes.
        if (image.url)
            return *image.url;
        if (!image.path.isEmpty())
            return QUrl::fromLocalFile(image.path).toString();
        return QString(u"image://kvtaskdesc/"_s + m_keys.at(index.row()));
    case StoredRole:
        return image.isStored();
    case NameRole:
        return image.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> DescImagesModel::roleNames() const
{
    return {{SourceRole, "source"}, {StoredRole, "stored"}, {NameRole, "name"}};
}

SubtaskDraftsModel::SubtaskDraftsModel(QObject *parent) : QAbstractListModel(parent) {}

void SubtaskDraftsModel::put(int position, const SubtaskDraft &draft)
{
    // A position outside the list means a new draft, so both -1 and the current size append at the
    // end; a valid position replaces the draft in place.
    if (position < 0 || position >= m_drafts.size()) {
        beginInsertRows({}, int(m_drafts.size()), int(m_drafts.size()));
        m_drafts << draft;
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    m_drafts[position] = draft;
    // Without a list of roles, views treat all of the row's roles as changed, which fits since the
    // whole draft was replaced.
    Q_EMIT dataChanged(index(position), index(position));
}

void SubtaskDraftsModel::removeAt(int position)
{
    if (position < 0 || position >= m_drafts.size())
        return;
    beginRemoveRows({}, position, position);
    m_drafts.removeAt(position);
    endRemoveRows();
    Q_EMIT countChanged();
}

int SubtaskDraftsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_drafts.size());
}

QVariant SubtaskDraftsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SubtaskDraft &d = m_drafts.at(index.row());
    switch (role) {
    case TitleRole:
        return d.title;
    case AssigneeNameRole:
        return d.assignee ? shortPersonName(d.assignee->displayName()) : QString();
    // A missing assignee or avatar becomes an empty string, so views need not handle an undefined
    // value.
    case AssigneeAvatarRole:
        return d.assignee ? d.assignee->avatarUrl().value_or(QString()) : QString();
    case DueTextRole:
        // A due of 5 March at 18:00 reads "5/3 18:00"; the year is not shown.
        return d.due ? d.due->toString(u"d/M HH:mm"_s) : QString();
    case HasDetailsRole:
        return d.assignee.has_value() || d.due.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> SubtaskDraftsModel::roleNames() const
{
    return {{TitleRole, "title"},
            {AssigneeNameRole, "assigneeName"},
            {AssigneeAvatarRole, "assigneeAvatar"},
            {DueTextRole, "dueText"},
            {HasDetailsRole, "hasDetails"}};
}

} // namespace kv
