#pragma once

#include "features/chat/composer/composer_text.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/topics/attachments/topic_attachments.h"
#include "features/topics/content/topic_item.h"
#include "features/topics/page/topic_comments_model.h"
#include "features/topics/page/topic_pending_model.h"
#include "features/topics/send/topic_sender.h"
#include "models/profile.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <vector>

namespace kv {

class FolderArchiveService;

// The state of one thread page: the post and its comments (derived from the group's live message
// list on every change of it), the composer (text, mention ranges and suggestions, the comment being
// answered or edited, pending files, the send) and the actions on the post and on comments.
class TopicThreadState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    // The post as the caller had it (a kv::Message).
    Q_PROPERTY(QVariant post READ postVariant WRITE setPostVariant NOTIFY threadChanged)
    // The post's id alone (a link without the post): the post is then taken from the list once loaded.
    Q_PROPERTY(QString postId READ postId WRITE setPostId NOTIFY threadChanged)
    Q_PROPERTY(QString title READ title NOTIFY groupChanged)
    Q_PROPERTY(kv::TopicItem root READ root NOTIFY threadChanged)
    Q_PROPERTY(int commentCount READ commentCount NOTIFY threadChanged)
    Q_PROPERTY(kv::TopicCommentsModel *comments READ comments CONSTANT)
    Q_PROPERTY(QString highlightId READ highlightId NOTIFY highlightChanged)

    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY composerChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY composerChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY composerChanged)
    Q_PROPERTY(QString editingPreview READ editingPreview NOTIFY composerChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY composerChanged)
    Q_PROPERTY(QString replyingName READ replyingName NOTIFY composerChanged)
    Q_PROPERTY(QString replyingPreview READ replyingPreview NOTIFY composerChanged)
    Q_PROPERTY(kv::TopicPendingModel *pending READ pending CONSTANT)

    Q_PROPERTY(bool mentionOpen READ mentionOpen NOTIFY mentionChanged)
    Q_PROPERTY(int mentionIndex READ mentionIndex NOTIFY mentionChanged)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidatesVariant NOTIFY mentionChanged)

public:
    static constexpr int kHighlightMs = 1600;

    explicit TopicThreadState(QObject *parent = nullptr);
    ~TopicThreadState() override;

    void attach(ProviderContainer *container);

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    const Message &post() const { return m_post; }
    void setPost(const Message &post);
    QVariant postVariant() const { return QVariant::fromValue(m_post); }
    void setPostVariant(const QVariant &v);
    QString postId() const { return m_post.id(); }
    void setPostId(const QString &id);
    QString title() const;
    const TopicItem &root() const { return m_root; }
    int commentCount() const { return int(m_comments->rowCount()); }
    TopicCommentsModel *comments() const { return m_comments; }
    const QString &highlightId() const { return m_highlightId; }
    // The thread as last derived.
    const QList<Message> &threadComments() const { return m_thread; }

    // ---- composer
    const QString &text() const { return m_text; }
    int caret() const { return m_caret; }
    const QList<MentionRange> &mentionRanges() const { return m_ranges; }
    bool sending() const { return m_sending; }
    bool canSend() const;
    bool editing() const { return m_editing.has_value(); }
    QString editingPreview() const;
    bool replying() const { return m_replyingTo.has_value(); }
    QString replyingName() const;
    QString replyingPreview() const;
    const std::optional<Message> &replyingTo() const { return m_replyingTo; }
    TopicPendingModel *pending() const { return m_pending; }
    const QList<topics::PendingAttachment> &pendingList() const { return m_pendingList; }

    bool mentionOpen() const { return m_mentionStart >= 0; }
    const QString &mentionQuery() const { return m_mentionQuery; }
    int mentionStart() const { return m_mentionStart; }
    int mentionIndex() const { return m_mentionIndex; }
    // The suggestions shown now: empty unless a query is open and the members are loaded.
    const QList<MentionCandidate> &candidates() const { return m_candidates; }
    QVariantList mentionCandidatesVariant() const;
    // The group's members as loaded (none while loading or after a failure).
    void setMembers(std::optional<QList<Profile>> members);

    // The field's text and caret after every change the user made (or the field took from us).
    Q_INVOKABLE void setValue(const QString &text, int caret);
    Q_INVOKABLE void startReply(const QString &commentId);
    Q_INVOKABLE void cancelReply();
    // The post's own reply action: the next comment answers the post.
    Q_INVOKABLE void replyToPost();
    Q_INVOKABLE void startEdit(const QString &messageId);
    Q_INVOKABLE void cancelEdit();
    // The send button and Enter: saves the edit in edit mode.
    Q_INVOKABLE void send();
    QCoro::Task<> sendNow();
    QCoro::Task<> saveEdit();
    // Raises the toast and answers true when `trimmed` would be over what one message may hold.
    bool refusedAsTooLong(const QString &trimmed);
    // A key press of the field: true when it was used (and the field must not act on it).
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool keypad);
    Q_INVOKABLE void insertMention(int index);
    Q_INVOKABLE void closeMention();

    // ---- attachments
    Q_INVOKABLE void addPickedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void addDroppedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void addPastedImages(const QVariantList &images);
    Q_INVOKABLE void removePending(int index);
    void addPickedPaths(const QStringList &paths);
    QCoro::Task<> addDroppedPaths(QStringList paths);
    void addPending(const QList<topics::PendingAttachment> &list);
    void setArchiveService(FolderArchiveService *archives) { m_archives = archives; }

    // ---- actions
    Q_INVOKABLE void jumpTo(const QString &commentId);
    Q_INVOKABLE void react(const QString &messageId, const QString &key);
    Q_INVOKABLE void recall(const QString &messageId);
    Q_INVOKABLE void deleteComment(const QString &messageId);
    Q_INVOKABLE void hideForMe(const QString &messageId);
    Q_INVOKABLE void copyText(const QString &messageId);
    // The entries of a message's action sheet, in order: "react", "reply", "copy", "edit", "recall", "hide".
    Q_INVOKABLE QStringList menuEntries(const QString &messageId) const;
    // The glyph of a reaction key.
    Q_INVOKABLE QString glyphOf(const QString &key) const { return reactionGlyph(key); }
    // The same as the sheet's rows {id, label, icon, danger} (the reactions row apart), and the six reactions {key, glyph}.
    Q_INVOKABLE QVariantList sheetEntries(const QString &messageId) const;
    Q_INVOKABLE QVariantList sheetReactions() const;
    // Runs a sheet's answer for a message: "react:<key>" or an entry's id.
    Q_INVOKABLE void runSheetAnswer(const QString &messageId, const QString &answer);
    // "Phản hồi chủ đề" for the post, "Phản hồi bình luận" for a comment.
    Q_INVOKABLE QString replyLabel(const QString &messageId) const;

    // Tests replace the sends and uploads.
    void setSendOps(std::optional<topics::SendOps> ops) { m_testOps = std::move(ops); }
    MessagesNotifier *messages() const { return m_messages; }

Q_SIGNALS:
    void groupIdChanged();
    void groupChanged();
    void threadChanged();
    void highlightChanged();
    void textChanged();
    void composerChanged();
    void mentionChanged();
    // The state put a new text into the composer: the field takes it with its caret.
    void textReplaced(const QString &text, int caret);
    void focusComposerRequested();
    void scrollToBottomRequested();
    // A comment to bring into view (the list scrolls when its item is laid out).
    void scrollToCommentRequested(const QString &commentId);
    void toastRequested(const QString &message, bool error);

private:
    void watch();
    void rebuild();
    void scheduleRebuild();
    std::optional<Message> findMessage(const QString &id) const;
    void replaceText(const QString &text, int caret);
    void detectMention();
    void refreshCandidates();
    void setSending(bool v);
    topics::SendOps ops() const;
    bool alive() const { return m_alive && *m_alive; }

    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    Message m_post;
    QString m_userId;
    QString m_groupType;
    std::vector<ProviderSubscription> m_subs;
    std::optional<ProviderSubscription> m_messagesSub;
    QPointer<MessagesNotifier> m_messages;
    QList<Profile> m_members;
    bool m_membersLoaded = false;
    QList<Message> m_thread;
    TopicItem m_root;
    TopicCommentsModel *m_comments;
    bool m_rebuildQueued = false;
    QString m_highlightId;
    QTimer m_highlightTimer;

    QString m_text;
    int m_caret = 0;
    QList<MentionRange> m_ranges;
    bool m_sending = false;
    std::optional<Message> m_editing;
    std::optional<Message> m_replyingTo;
    QList<topics::PendingAttachment> m_pendingList;
    TopicPendingModel *m_pending;
    QString m_mentionQuery;
    int m_mentionStart = -1;
    int m_mentionIndex = 0;
    QList<MentionCandidate> m_candidates;
    FolderArchiveService *m_archives = nullptr;
    std::optional<topics::SendOps> m_testOps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kv
