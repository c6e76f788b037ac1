#pragma once

#include "features/tasks/comments/comment_mentions.h"
#include "models/file_metadata.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

class CommentTargetHolder;
struct PastedImage;
class DroppedFilesHolder;

// A file waiting to be sent with a comment: a file on disk (streamed at upload) or pasted image bytes.
struct PendingCommentFile
{
    int key = 0;
    QString name;
    QString mime;
    QString path;     // empty for pasted bytes
    QByteArray bytes; // pasted images only
    qint64 size = 0;
};

// Sends that failed after their composer left the screen (another task shown, the page closed): the
// composer can no longer tell them in its field, so the view layer shows them app-wide.
class CommentSendFailures : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static CommentSendFailures *instance();

Q_SIGNALS:
    void failed(const QString &message);
};

// The comment composer of one task: the field's text and mention ranges, the mention suggestions, the
// pending files, the edit and reply banners, and the send. The view mirrors the field into textEdited /
// caretMoved, hands keys to handleKey before the field, and writes `textReplaced` back into the field.
class CommentComposerState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool mentionActive READ mentionActive NOTIFY mentionChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY mentionChanged)
    Q_PROPERTY(int selectedSuggestion READ selectedSuggestion NOTIFY mentionChanged)
    Q_PROPERTY(QVariantList pendingFiles READ pendingFiles NOTIFY pendingChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY bannerChanged)
    Q_PROPERTY(QString editingContent READ editingContent NOTIFY bannerChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY bannerChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY bannerChanged)
    Q_PROPERTY(QString replyContent READ replyContent NOTIFY bannerChanged)

public:
    static constexpr qint64 kMaxFileBytes = 100LL * 1024 * 1024;

    // Uploads one file under a name into "chat/<folder>"; the view's default is ApiService.
    using Uploader = std::function<QCoro::Task<Result<FileMetadata>>(PendingCommentFile file, QString uploadName,
                                                                      QString folder)>;

    explicit CommentComposerState(QObject *parent = nullptr);
    ~CommentComposerState() override;

    void attach(ProviderContainer *container);
    void setUploader(Uploader uploader) { m_uploader = std::move(uploader); }
    // The people "@" offers; by default the task's (for tests without a task list).
    void setCandidateSource(std::function<QList<MiniProfile>()> source) { m_candidateSource = std::move(source); }

    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    bool sending() const { return m_sending; }
    bool canSend() const { return m_canSend; }
    bool mentionActive() const { return m_query.has_value(); }
    QVariantList suggestions() const;
    int selectedSuggestion() const { return m_selected; }
    QVariantList pendingFiles() const;
    const QList<PendingCommentFile> &pending() const { return m_pending; }
    const QString &text() const { return m_text; }
    int caret() const { return m_caret; }
    const CommentMentionRanges &ranges() const { return m_ranges; }
    bool editing() const;
    QString editingContent() const;
    bool replying() const;
    QString replyAuthor() const;
    QString replyContent() const;
    // Pasted bytes of the pending file with that key (for its thumbnail).
    QByteArray bytesOf(int key) const;

    // The field changed (typing, paste, undo) or only its caret moved.
    Q_INVOKABLE void textEdited(const QString &text, int caret);
    Q_INVOKABLE void caretMoved(int caret);
    // A key pressed in the field; true when the composer handled it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat = false);
    Q_INVOKABLE void chooseSuggestion(int index);
    Q_INVOKABLE void closeMention();
    // Picked files (local paths or file URLs) and dropped ones; pasted images (list of PastedImage).
    Q_INVOKABLE void addPickedFiles(const QVariantList &files);
    Q_INVOKABLE void addDroppedFiles(const QStringList &paths);
    Q_INVOKABLE void addPastedImages(const QVariantList &images);
    // The field menu's "Dán ảnh": the clipboard's pictures, or "Clipboard không có ảnh để dán".
    Q_INVOKABLE void pasteImageFromMenu();
    Q_INVOKABLE void removeFile(int key);
    Q_INVOKABLE void closeEditBanner();
    Q_INVOKABLE void closeReplyBanner();
    Q_INVOKABLE void submit();
    // The send itself (for tests): completes when the comment was written or the send failed.
    QCoro::Task<> send();

Q_SIGNALS:
    void taskIdChanged();
    void sendingChanged();
    void canSendChanged();
    void mentionChanged();
    void pendingChanged();
    void bannerChanged();
    void rangesChanged();
    // Put this text into the field with the caret there.
    void textReplaced(const QString &text, int caret);
    void focusRequested();
    void errorToast(const QString &message);
    void infoToast(const QString &message);

private:
    void rebind();
    void setText(const QString &text, int caret);
    void detect();
    void endMention();
    void refreshSendState();
    void setSending(bool sending);
    QList<MiniProfile> shown() const;
    QList<MiniProfile> candidates() const;
    void addPaths(const QStringList &paths, bool wholeNameAsExt);
    void addImages(const QList<PastedImage> &images);
    void takeDropped();
    void onEditingChanged();
    CommentTargetHolder *editingHolder() const;
    CommentTargetHolder *replyingHolder() const;

    ProviderContainer *m_container = nullptr;
    QString m_taskId;
    std::vector<ProviderSubscription> m_subs;
    std::shared_ptr<CommentTargetHolder> m_editing;
    std::shared_ptr<CommentTargetHolder> m_replying;
    std::shared_ptr<DroppedFilesHolder> m_dropped;
    QString m_editingId;
    QString m_text;
    int m_caret = 0;
    CommentMentionRanges m_ranges;
    std::optional<QString> m_query;
    int m_mentionStart = -1;
    int m_selected = 0;
    QList<PendingCommentFile> m_pending;
    int m_nextKey = 1;
    bool m_sending = false;
    bool m_canSend = false;
    Uploader m_uploader;
    std::function<QList<MiniProfile>()> m_candidateSource;
};

} // namespace kv
