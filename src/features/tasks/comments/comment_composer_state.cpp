#include "features/tasks/comments/comment_composer_state.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/comments/comment_state_providers.h"
#include "features/tasks/comments/task_comments_notifier.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "providers/current_user.h"
#include "services/media/pasted_image.h"
#include "services/uploads/api_service.h"
#include "utils/clock.h"
#include "services/media/clipboard_images_paste.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kFolder = u"task_comments"_s;

QCoro::Task<Result<FileMetadata>> uploadWithApi(PendingCommentFile file, QString uploadName, QString folder)
{
    if (file.path.isEmpty())
        co_return co_await ApiService::instance()->uploadChatFile(file.bytes, uploadName, folder, file.mime);
    co_return co_await ApiService::instance()->uploadChatFileFromPath(file.path, uploadName, folder, file.mime);
}

QString localPath(const QVariant &v)
{
    if (v.canConvert<QUrl>() && v.typeId() == QMetaType::QUrl)
        return v.toUrl().toLocalFile();
    const QString text = v.toString();
    if (text.startsWith(u"file:"))
        return QUrl(text).toLocalFile();
    return text;
}

} // namespace

CommentSendFailures *CommentSendFailures::instance()
{
    static CommentSendFailures *failures = new CommentSendFailures(QCoreApplication::instance());
    return failures;
}

CommentComposerState::CommentComposerState(QObject *parent) : QObject(parent), m_uploader(&uploadWithApi) {}

CommentComposerState::~CommentComposerState() = default;

void CommentComposerState::attach(ProviderContainer *container)
{
    if (!container || m_container)
        return;
    m_container = container;
    rebind();
}

void CommentComposerState::setTaskId(const QString &id)
{
    if (id == m_taskId)
        return;
    m_taskId = id;
    Q_EMIT taskIdChanged();
    rebind();
}

void CommentComposerState::rebind()
{
    for (const auto &h : {m_editing, m_replying})
        if (h)
            disconnect(h.get(), nullptr, this, nullptr);
    if (m_dropped)
        disconnect(m_dropped.get(), nullptr, this, nullptr);
    m_subs.clear();
    m_editing.reset();
    m_replying.reset();
    m_dropped.reset();
    if (!m_container || m_taskId.isEmpty())
        return;
    m_subs.push_back(m_container->listen<CommentTargetHolder>(editingCommentProvider(m_taskId), {}));
    m_subs.push_back(m_container->listen<CommentTargetHolder>(replyingToCommentProvider(m_taskId), {}));
    m_subs.push_back(m_container->listen<DroppedFilesHolder>(taskDroppedFilesProvider(m_taskId), {}));
    m_subs.push_back(m_container->listen<std::optional<Task>>(taskByIdProvider(m_taskId), {}));
    m_editing = m_container->read(editingCommentProvider(m_taskId));
    m_replying = m_container->read(replyingToCommentProvider(m_taskId));
    m_dropped = m_container->read(taskDroppedFilesProvider(m_taskId));
    if (m_editing)
        connect(m_editing.get(), &CommentTargetHolder::changed, this, &CommentComposerState::onEditingChanged);
    if (m_replying)
        connect(m_replying.get(), &CommentTargetHolder::changed, this, [this] {
            Q_EMIT bannerChanged();
            if (m_replying && m_replying->active())
                Q_EMIT focusRequested();
        });
    if (m_dropped) {
        connect(m_dropped.get(), &DroppedFilesHolder::dropped, this, &CommentComposerState::takeDropped);
        takeDropped();
    }
    Q_EMIT bannerChanged();
}

CommentTargetHolder *CommentComposerState::editingHolder() const
{
    return m_editing.get();
}

CommentTargetHolder *CommentComposerState::replyingHolder() const
{
    return m_replying.get();
}

bool CommentComposerState::editing() const
{
    return m_editing && m_editing->active();
}

QString CommentComposerState::editingContent() const
{
    return m_editing ? m_editing->content() : QString();
}

bool CommentComposerState::replying() const
{
    return m_replying && m_replying->active();
}

QString CommentComposerState::replyAuthor() const
{
    return m_replying ? m_replying->author() : QString();
}

QString CommentComposerState::replyContent() const
{
    if (!replying())
        return {};
    const QString content = m_replying->content();
    return content.isEmpty() ? u"📷 Ảnh"_s : content;
}

void CommentComposerState::onEditingChanged()
{
    Q_EMIT bannerChanged();
    const QString id = m_editing && m_editing->active() ? m_editing->commentId() : QString();
    if (id == m_editingId && !id.isEmpty())
        return;
    const bool wasEditing = !m_editingId.isEmpty();
    m_editingId = id;
    if (!id.isEmpty()) {
        const QString content = m_editing->content();
        setText(content, int(content.size()));
        Q_EMIT focusRequested();
    } else if (wasEditing) {
        setText(QString(), 0);
    }
    refreshSendState();
}

void CommentComposerState::setText(const QString &text, int caret)
{
    const bool rangesMoved = text != m_text && !m_ranges.isEmpty();
    if (rangesMoved)
        m_ranges.update(m_text, text, caret);
    m_text = text;
    m_caret = caret;
    if (rangesMoved)
        Q_EMIT rangesChanged();
    Q_EMIT textReplaced(text, caret);
    detect();
}

void CommentComposerState::textEdited(const QString &text, int caret)
{
    bool rangesMoved = false;
    if (text != m_text) {
        if (!m_ranges.isEmpty()) {
            m_ranges.update(m_text, text, caret);
            rangesMoved = true;
        }
        m_text = text;
    }
    m_caret = caret;
    if (rangesMoved)
        Q_EMIT rangesChanged();
    detect();
    refreshSendState();
}

void CommentComposerState::caretMoved(int caret)
{
    if (caret == m_caret)
        return;
    m_caret = caret;
    detect();
}

void CommentComposerState::detect()
{
    const std::optional<MentionQuery> found = detectMention(m_text, m_caret);
    if (!found) {
        endMention();
        return;
    }
    if (!m_query || *m_query != found->query) {
        m_query = found->query;
        m_mentionStart = found->start;
        m_selected = 0;
        Q_EMIT mentionChanged();
    } else if (m_mentionStart != found->start) {
        m_mentionStart = found->start;
    }
}

void CommentComposerState::endMention()
{
    if (!m_query)
        return;
    m_query.reset();
    m_mentionStart = -1;
    m_selected = 0;
    Q_EMIT mentionChanged();
}

void CommentComposerState::closeMention()
{
    endMention();
}

QList<MiniProfile> CommentComposerState::candidates() const
{
    if (m_candidateSource)
        return m_candidateSource();
    if (!m_container || m_taskId.isEmpty())
        return {};
    const std::shared_ptr<std::optional<Task>> task = m_container->read(taskByIdProvider(m_taskId));
    if (!task || !*task)
        return {};
    return mentionCandidates(**task);
}

QList<MiniProfile> CommentComposerState::shown() const
{
    if (!m_query)
        return {};
    return filterMentionCandidates(candidates(), *m_query);
}

QVariantList CommentComposerState::suggestions() const
{
    QVariantList out;
    for (const MiniProfile &p : shown())
        out.append(QVariantMap{{u"id"_s, p.id().value_or(QString())},
                               {u"displayName"_s, p.displayName()},
                               {u"avatarUrl"_s, p.avatarUrl().value_or(QString())}});
    return out;
}

void CommentComposerState::chooseSuggestion(int index)
{
    const QList<MiniProfile> list = shown();
    if (index < 0 || index >= list.size())
        return;
    const MentionInsertion ins = insertMention(m_text, m_caret, m_mentionStart, list.at(index).displayName());
    setText(ins.text, ins.caret);
    m_ranges.add(ins.rangeStart, ins.rangeEnd);
    Q_EMIT rangesChanged();
    endMention();
    refreshSendState();
    Q_EMIT focusRequested();
}

bool CommentComposerState::handleKey(int key, int modifiers, bool autoRepeat)
{
    if (autoRepeat)
        return false;
    const bool numpad = modifiers & Qt::KeypadModifier;
    const int count = m_query ? int(shown().size()) : 0;
    if (count > 0) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int next = std::clamp(m_selected + (key == Qt::Key_Down ? 1 : -1), 0, count - 1);
            if (next != m_selected) {
                m_selected = next;
                Q_EMIT mentionChanged();
            }
            return true;
        }
        if (key == Qt::Key_Tab || (key == Qt::Key_Return && !numpad)) {
            chooseSuggestion(std::clamp(m_selected, 0, count - 1));
            return true;
        }
        if (key == Qt::Key_Escape) {
            endMention();
            return true;
        }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & (Qt::ShiftModifier | Qt::AltModifier))) {
        submit();
        return true;
    }
    return false;
}

QVariantList CommentComposerState::pendingFiles() const
{
    QVariantList out;
    for (const PendingCommentFile &f : m_pending)
        out.append(QVariantMap{{u"key"_s, f.key},
                               {u"name"_s, f.name},
                               {u"mime"_s, f.mime},
                               {u"path"_s, f.path},
                               {u"isImage"_s, f.mime.startsWith(u"image/")},
                               {u"isVideo"_s, f.mime.startsWith(u"video/")},
                               {u"isAudio"_s, f.mime.startsWith(u"audio/")}});
    return out;
}

QByteArray CommentComposerState::bytesOf(int key) const
{
    for (const PendingCommentFile &f : m_pending)
        if (f.key == key)
            return f.bytes;
    return {};
}

void CommentComposerState::addPaths(const QStringList &paths, bool wholeNameAsExt)
{
    bool added = false;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            continue;
        const qint64 size = info.size();
        const QString name = info.fileName();
        if (size <= 0)
            continue;
        if (size > kMaxFileBytes) {
            Q_EMIT errorToast(name + u" quá lớn — tối đa 100 MB"_s);
            continue;
        }
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString ext = dot >= 0 ? name.mid(dot + 1) : (wholeNameAsExt ? name : QString());
        m_pending.append(PendingCommentFile{m_nextKey++, name, commentMimeFromExt(ext), info.absoluteFilePath(), {}, size});
        added = true;
    }
    if (added) {
        Q_EMIT pendingChanged();
        refreshSendState();
    }
}

void CommentComposerState::addPickedFiles(const QVariantList &files)
{
    QStringList paths;
    for (const QVariant &v : files)
        paths << localPath(v);
    addPaths(paths, true);
}

void CommentComposerState::addDroppedFiles(const QStringList &paths)
{
    QStringList local;
    for (const QString &p : paths)
        local << localPath(p);
    addPaths(local, false);
}

void CommentComposerState::takeDropped()
{
    if (!m_dropped || m_dropped->isEmpty())
        return;
    addDroppedFiles(m_dropped->take());
}

void CommentComposerState::addPastedImages(const QVariantList &images)
{
    QList<PastedImage> list;
    for (const QVariant &v : images)
        list << v.value<PastedImage>();
    addImages(list);
}

void CommentComposerState::pasteImageFromMenu()
{
    pasteClipboardImages(
        this, [this](const QList<PastedImage> &images) { addImages(images); },
        [this] { Q_EMIT infoToast(kNoClipboardImageText); });
}

void CommentComposerState::addImages(const QList<PastedImage> &images)
{
    bool added = false;
    for (const PastedImage &image : images) {
        if (image.bytes.isEmpty())
            continue;
        m_pending.append(PendingCommentFile{m_nextKey++, u"image."_s + image.ext, image.mime, {}, image.bytes,
                                            image.bytes.size()});
        added = true;
    }
    if (added) {
        Q_EMIT pendingChanged();
        refreshSendState();
    }
}

void CommentComposerState::removeFile(int key)
{
    if (m_sending)
        return;
    const qsizetype removed = m_pending.removeIf([key](const PendingCommentFile &f) { return f.key == key; });
    if (removed > 0) {
        Q_EMIT pendingChanged();
        refreshSendState();
    }
}

void CommentComposerState::closeEditBanner()
{
    if (m_editing)
        m_editing->clear();
}

void CommentComposerState::closeReplyBanner()
{
    if (m_replying)
        m_replying->clear();
}

void CommentComposerState::refreshSendState()
{
    const bool next = !m_text.trimmed().isEmpty() || !m_pending.isEmpty();
    if (next == m_canSend)
        return;
    m_canSend = next;
    Q_EMIT canSendChanged();
}

void CommentComposerState::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void CommentComposerState::submit()
{
    send();
}

QCoro::Task<> CommentComposerState::send()
{
    QPointer<CommentComposerState> self(this);
    const QString content = m_text.trimmed();
    const QString me = m_container && m_container->read(currentUserIdProvider) ? *m_container->read(currentUserIdProvider)
                                                                               : QString();
    const std::optional<TaskComment> edited = m_editing ? m_editing->comment() : std::nullopt;
    const std::optional<TaskComment> answered = m_replying ? m_replying->comment() : std::nullopt;
    if ((content.isEmpty() && m_pending.isEmpty() && !edited) || me.isEmpty() || m_sending || !m_container)
        co_return;
    setSending(true);
    // A send belongs to its task, not to the view: everything it needs is taken now, so that the comment
    // is written whatever the screen does meanwhile (another task chosen, the page left), and what it
    // clears afterwards is this task's.
    const QList<PendingCommentFile> copied = m_pending;
    const QString taskId = m_taskId;
    const std::shared_ptr<CommentTargetHolder> replying = m_replying;
    const std::shared_ptr<CommentTargetHolder> editing = m_editing;
    const std::shared_ptr<tasks::TaskActions> actions = edited ? nullptr : m_container->read(taskActionsProvider);
    const std::shared_ptr<TaskCommentsNotifier> thread = edited ? m_container->read(taskCommentsProvider(taskId)) : nullptr;
    Result<void> outcome;
    if (!edited) {
        std::optional<QString> attachments;
        if (!copied.isEmpty()) {
            const QString stamp = QString::number(clock().nowMs());
            std::vector<QCoro::Task<Result<FileMetadata>>> uploads;
            uploads.reserve(copied.size());
            for (int i = 0; i < copied.size(); ++i) {
                const QString uploadName = u"comment_"_s + stamp + u'_' + QString::number(i) + u'_' + copied.at(i).name;
                uploads.push_back(m_uploader(copied.at(i), uploadName, kFolder));
            }
            QJsonArray entries;
            for (int i = 0; i < int(uploads.size()); ++i) {
                const Result<FileMetadata> up = co_await std::move(uploads[i]);
                if (!up.ok()) {
                    if (outcome.ok())
                        outcome = up.error();
                    continue;
                }
                const PendingCommentFile &f = copied.at(i);
                entries.append(QJsonObject{{u"url"_s, up.value().url()},
                                           {u"type"_s, commentAttachmentType(f.mime)},
                                           {u"name"_s, f.name},
                                           {u"mime"_s, f.mime},
                                           {u"size"_s, QString::number(f.size)}});
            }
            if (outcome.ok())
                attachments = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
        }
        if (outcome.ok()) {
            if (!actions) {
                outcome = Error::other(u"Chưa kết nối máy chủ"_s);
            } else {
                const std::optional<QString> parentId = answered ? std::optional<QString>(answered->id()) : std::nullopt;
                QCoro::Task<Result<void>> write = actions->addComment(taskId, me, content, attachments, parentId);
                outcome = co_await std::move(write);
            }
        }
        if (outcome.ok()) {
            if (replying)
                replying->clear();
            // Only the files this send took: those added meanwhile stay pending.
            if (self) {
                const qsizetype removed = m_pending.removeIf([&copied](const PendingCommentFile &f) {
                    return std::any_of(copied.begin(), copied.end(), [&f](const PendingCommentFile &c) { return c.key == f.key; });
                });
                if (removed > 0)
                    Q_EMIT pendingChanged();
            }
        }
    } else {
        if (!thread) {
            outcome = Error::other(u"Chưa kết nối máy chủ"_s);
        } else {
            QCoro::Task<Result<void>> write = thread->editComment(edited->id(), content);
            outcome = co_await std::move(write);
        }
        if (outcome.ok() && editing)
            editing->clear();
    }
    if (!self || self->m_taskId != taskId) {
        // The composer shows another task or is gone: its field is not this send's any more, so a
        // failure is told app-wide, with its reason.
        if (self)
            setSending(false);
        if (!outcome.ok())
            Q_EMIT CommentSendFailures::instance()->failed(
                (edited ? u"Chỉnh sửa bình luận thất bại: "_s : u"Gửi bình luận thất bại: "_s) + outcome.error().message);
        co_return;
    }
    setSending(false);
    if (!outcome.ok()) {
        Q_EMIT errorToast(edited ? u"Chỉnh sửa bình luận thất bại. Thử lại."_s : u"Gửi bình luận thất bại. Thử lại."_s);
        co_return;
    }
    m_editingId.clear();
    setText(QString(), 0);
    refreshSendState();
    Q_EMIT focusRequested();
}

} // namespace kv
