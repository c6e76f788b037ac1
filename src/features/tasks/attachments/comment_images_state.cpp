/*
 * Turns a comment's properties, set one by one from QML, into the rows of an attachment model.
 * Setters store their value and call rebuild(), which does nothing until componentComplete() has
 * run, and from then on refills the model at each change. A tap goes through openMedia(), which
 * combines the model's media entries with the task id and the container.
 */
#include "features/tasks/attachments/comment_images_state.h"

#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv::tasks {

CommentImagesState::CommentImagesState(QObject *parent) : QObject(parent) {}

void CommentImagesState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    if (scope)
        m_container = &scope->container();
    // The bindings set each property in turn: the list is made once, after all of them.
    m_complete = true;
    rebuild();
}

void CommentImagesState::setImageUrl(const QString &v)
{
    if (v == m_imageUrl)
        return;
    m_imageUrl = v;
    rebuild();
}

void CommentImagesState::setTaskId(const QString &v)
{
    // The model takes no task id, so nothing is rebuilt; openMedia() reads it at the time of the
    // tap.
    if (v == m_taskId)
        return;
    m_taskId = v;
    Q_EMIT commentChanged();
}

void CommentImagesState::setAuthorName(const QString &v)
{
    if (v == m_authorName)
        return;
    m_authorName = v;
    rebuild();
}

void CommentImagesState::setAuthorAvatarUrl(const QString &v)
{
    if (v == m_authorAvatarUrl)
        return;
    m_authorAvatarUrl = v;
    rebuild();
}

void CommentImagesState::setCreatedAt(const QDateTime &v)
{
    if (v == m_createdAt)
        return;
    m_createdAt = v;
    rebuild();
}

void CommentImagesState::rebuild()
{
    if (!m_complete)
        return;
    // Taken before the refill: two pictures replaced by two others change the comment but not the
    // count.
    const int before = m_model.rowCount();
    m_model.setComment(m_imageUrl, m_authorName,
                       m_authorAvatarUrl.isEmpty() ? std::nullopt : std::optional<QString>(m_authorAvatarUrl),
                       m_createdAt.isValid() ? std::optional<QDateTime>(m_createdAt) : std::nullopt);
    Q_EMIT commentChanged();
    if (before != m_model.rowCount())
        Q_EMIT countChanged();
}

void CommentImagesState::openMedia(int mediaIndex)
{
    if (m_container)
        openTaskMedia(*m_container, mediaIndex, m_model.mediaEntries(), m_taskId);
}

} // namespace kv::tasks
