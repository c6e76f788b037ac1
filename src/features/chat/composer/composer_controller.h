#pragma once

#include "features/chat/composer/composer_text.h"
#include "features/chat/models/message.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/room/chat_room_controller.h"
#include "state/provider.h"
#include "utils/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace kv {


// The composer of one open chat room: the text with its caret, selection and mention ranges, the
// mention query and its rows, the key table, the sends of text, stickers and buzz, the edit mode and
// the chat's drafts. Every change of the text goes through setValue(), so the ranges follow typing,
// insertions and clearing; the text field reports its edits with fieldEdited() and takes the text
// back when valueReplaced() is emitted.
class ComposerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::ChatRoomController *room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition NOTIFY selectionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The send button shows instead of the sticker button.
    Q_PROPERTY(bool sendShown READ sendShown NOTIFY sendShownChanged)
    Q_PROPERTY(bool mentionOpen READ mentionOpen NOTIFY mentionChanged)
    Q_PROPERTY(QString mentionQuery READ mentionQuery NOTIFY mentionChanged)
    Q_PROPERTY(int mentionIndex READ mentionIndex NOTIFY mentionChanged)
    // [{id, displayName, avatarUrl, all}]
    Q_PROPERTY(QVariantList mentionRows READ mentionRows NOTIFY mentionChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    Q_PROPERTY(bool toolbarCollapsed READ toolbarCollapsed WRITE setToolbarCollapsed NOTIFY toolbarCollapsedChanged)
    // Messages of the list are selected (the selection's keys take Escape and Ctrl+C).
    Q_PROPERTY(bool messagesSelected READ messagesSelected WRITE setMessagesSelected NOTIFY messagesSelectedChanged)
    // The reply bar's title and one-line preview, and the edit bar's raw content.
    Q_PROPERTY(QString replyTitle READ replyTitle NOTIFY targetsChanged)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY targetsChanged)
    Q_PROPERTY(QString editPreview READ editPreview NOTIFY targetsChanged)
    Q_PROPERTY(int pendingAttachments READ pendingAttachments NOTIFY sendShownChanged)

public:
    // Widths from which the toolbar row sits above the field.
    static constexpr int kWideMinWidth = 520;

    explicit ComposerController(QObject *parent = nullptr);
    ~ComposerController() override;

    // Starts reading the chat's drafts and members through `container` (once the room is set).
    void attach(ProviderContainer *container);

    ChatRoomController *room() const { return m_room; }
    void setRoom(ChatRoomController *room);

    const QString &text() const { return m_text; }
    int cursorPosition() const { return m_cursor; }
    int selectionStart() const { return m_selStart; }
    int selectionEnd() const { return m_selEnd; }
    const QList<MentionRange> &mentionRanges() const { return m_ranges; }
    bool sending() const { return m_sending; }
    bool sendShown() const;
    bool mentionOpen() const { return m_query.has_value(); }
    QString mentionQuery() const { return m_query.value_or(QString()); }
    int mentionIndex() const { return m_mentionIndex; }
    const QList<MentionCandidate> &candidates() const { return m_candidates; }
    QVariantList mentionRows() const;
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    bool toolbarCollapsed() const { return m_toolbarCollapsed; }
    void setToolbarCollapsed(bool collapsed);
    bool messagesSelected() const { return m_messagesSelected; }
    void setMessagesSelected(bool selected);
    QString replyTitle() const;
    QString replyPreview() const;
    QString editPreview() const;
    int pendingAttachments() const { return int(m_pendingImages.size() + m_pendingFiles.size()); }
    const QList<PastedImage> &pendingImages() const { return m_pendingImages; }
    const QList<ChatDraftFile> &pendingFiles() const { return m_pendingFiles; }
    // Pending attachments grow by drop and paste and shrink by their remove buttons; each change is
    // kept as the chat's attachment draft (attachments/composer_pending.cpp).
    void appendPending(const QList<PastedImage> &images, const QList<ChatDraftFile> &files);
    Q_INVOKABLE void removePendingImage(int index);
    Q_INVOKABLE void removePendingFile(int index);
    ProviderContainer *container() const { return m_container; }

    // The one setter of the text: keeps the mention ranges, saves the draft outside edit mode, and
    // looks for a mention query. A negative caret means the field has no selection (never focused).
    void setValue(const QString &text, int cursor, int selStart = -2, int selEnd = -2);
    void addMentionRange(int start, int end);

    // The text field's own edits (typing, deleting, moving the caret).
    Q_INVOKABLE void fieldEdited(const QString &text, int cursor, int selStart, int selEnd);
    // Key table of the field, run before the field sees the key; true when the key was taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat = false);
    Q_INVOKABLE void wrapSelection(const QString &left, const QString &right);
    Q_INVOKABLE void insertEmoji(const QString &emoji);
    Q_INVOKABLE void insertCandidate(int index);
    Q_INVOKABLE void closeMentionQuery();
    Q_INVOKABLE void send();
    Q_INVOKABLE void sendSticker(const QString &key);
    Q_INVOKABLE void sendBuzz();
    // The edit bar's close button: leaves edit mode and brings back the text from before the edit.
    Q_INVOKABLE void cancelEdit();
    // The reply bar's close button.
    Q_INVOKABLE void cancelReply();

    // Asks the user (title, message) before a buzz; answers true to go on. Without one, nothing is sent.
    using Confirm = std::function<QCoro::Task<bool>(QString title, QString message)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

Q_SIGNALS:
    void roomChanged();
    void textChanged();
    void selectionChanged();
    void sendingChanged();
    void sendShownChanged();
    void mentionChanged();
    void focusedChanged();
    void toolbarCollapsedChanged();
    void messagesSelectedChanged();
    // The text or selection changed by the composer, not by the field: the field takes them over.
    void targetsChanged();
    void valueReplaced();
    void rangesChanged();
    void focusRequested();
    void errorRaised(const QString &message);
    void clearSelectionRequested();
    void copySelectedRequested();
    void pendingChanged();

private:
    struct Stash
    {
        QString text;
        int cursor = -1;
        int selStart = -1;
        int selEnd = -1;
        QList<MentionRange> ranges;
    };

    void watch();
    void onRoomTargets();
    void restoreDraft();
    // The stored draft into the field, or, during an edit, as the text the edit's end brings back.
    void fillFromDraft(const QString &draft);
    void detectMention();
    void rebuildCandidates();
    void setSending(bool v);
    void emitSendShown();
    void insertAt(int start, int end, const QString &inserted, int caretAfter);
    QCoro::Task<> sendTextTask(QString text, std::optional<QString> replyTo, bool fromInput);
    QCoro::Task<> editTask(Message message, QString text);
    // Raises the error and answers true when `content` is over what one message may hold.
    bool refusedAsTooLong(const QString &content);
    QCoro::Task<> stickerTask(QString key);
    QCoro::Task<> buzzTask();
    void setPending(QList<PastedImage> images, QList<ChatDraftFile> files);
    // Hands the pending attachments and the text to the chat's upload queue (images, files, text).
    void sendWithAttachments(const QString &text, const std::optional<QString> &replyId);

    ProviderContainer *m_container = nullptr;
    QPointer<ChatRoomController> m_room;
    QPointer<ChatDraftsController> m_drafts;
    QPointer<ChatDraftAttachmentsController> m_attachmentDrafts;
    std::vector<ProviderSubscription> m_subs;
    QString m_groupId;
    QString m_userId;
    QList<Profile> m_members;

    QString m_text;
    int m_cursor = -1;
    int m_selStart = -1;
    int m_selEnd = -1;
    QList<MentionRange> m_ranges;
    bool m_listening = false; // drafts are written only after the first restore

    std::optional<QString> m_query;
    int m_mentionStart = -1;
    int m_mentionIndex = 0;
    QList<MentionCandidate> m_candidates;

    std::optional<QString> m_editingId;
    Stash m_beforeEdit;

    QList<PastedImage> m_pendingImages;
    QList<ChatDraftFile> m_pendingFiles;

    bool m_sending = false;
    bool m_lastSendShown = false;
    bool m_focused = false;
    bool m_toolbarCollapsed = false;
    bool m_messagesSelected = false;
    std::optional<qint64> m_lastBuzzMs;
    Confirm m_confirm;
};

} // namespace kv
