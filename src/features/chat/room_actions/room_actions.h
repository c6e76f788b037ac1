#pragma once

#include "features/chat/models/message.h"
#include "features/chat/room_actions/message_action_items.h"

#include <QList>
#include "features/chat/room/chat_room_controller.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {


// The actions on one room's messages: which items each surface offers, the dispatcher that runs them
// (reply, edit, copy, pin, recall, hide, …) with their toasts, the multi-selection and its transcript
// copy, and the link menu's copy and visit. Views open the menus and dialogs; the effects are here.
class RoomActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(QString contextMenuId READ contextMenuId WRITE setContextMenuId NOTIFY contextMenuIdChanged)

public:
    enum Surface { HoverMenu, ContextMenu, Sheet };
    Q_ENUM(Surface)

    // What the view's toast shows: error or success look.
    enum ToastKind { Success, Failure };
    Q_ENUM(ToastKind)

    explicit RoomActions(QObject *parent = nullptr);
    ~RoomActions() override;

    void setRoom(ChatRoomController *room);
    ChatRoomController *room() const { return m_room; }

    // Tests stand in for the clipboard.
    using TextSink = std::function<void(const QString &)>;
    void setClipboardForTesting(TextSink sink) { m_clipboard = std::move(sink); }
    using ImageCopy = std::function<QCoro::Task<bool>(QByteArray)>;
    void setImageCopyForTesting(ImageCopy copy) { m_copyImage = std::move(copy); }

    // Items of a surface: [{id, label, icon, danger}].
    Q_INVOKABLE QVariantList items(const kv::Message &message, kv::RoomActions::Surface surface) const;
    // The reply button of the hover bar, the reaction row of the sheet.
    Q_INVOKABLE bool canReply(const kv::Message &message) const;
    Q_INVOKABLE bool isOwn(const kv::Message &message) const;
    // Runs one action id; returns when its effect (and toast) is done.
    Q_INVOKABLE void run(const QString &actionId, const kv::Message &message) { runAction(actionId, message); }
    QCoro::Task<> runAction(QString actionId, Message message);

    // The text page's and the link menu's copies.
    Q_INVOKABLE void copyText(const QString &text, const QString &toast);
    Q_INVOKABLE QString plainText(const kv::Message &message) const { return messagePlainText(message); }
    Q_INVOKABLE void openLink(const QString &url) const;
    // The reaction list: its tabs [{key, label, glyph, count}] and the rows of one tab ("" for all).
    Q_INVOKABLE QVariantList reactionTabs(const kv::Message &message) const;
    Q_INVOKABLE QVariantList reactionRows(const kv::Message &message, const QString &tabKey) const;
    // The six quick reactions in display order: [{key, glyph}].
    Q_INVOKABLE QVariantList quickReactions() const;
    // A tap on the own row: takes the reaction back.
    Q_INVOKABLE void toggleReaction(const QString &messageId, const QString &key);

    // ---- selection
    int selectedCount() const { return int(m_selected.size()); }
    QString selectionText() const;
    Q_INVOKABLE bool isSelected(const QString &messageId) const { return m_selectedIds.contains(messageId); }
    Q_INVOKABLE void toggleSelection(const kv::Message &message);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void copySelected();

    const QString &contextMenuId() const { return m_contextMenuId; }
    void setContextMenuId(const QString &id);

Q_SIGNALS:
    void selectionChanged();
    void contextMenuIdChanged();
    void toast(const QString &message, kv::RoomActions::ToastKind kind);
    // Views answer these: the edit history dialog, the text page, the forward dialog.
    void historyRequested(const QString &messageId);
    void textPageRequested(const QString &text);
    void forwardRequested(const kv::Message &message);

private:
    ActionContext context(const Message &m) const;
    void putText(const QString &text);
    QCoro::Task<> copyImage(Message message);

    QPointer<ChatRoomController> m_room;
    TextSink m_clipboard;
    ImageCopy m_copyImage;
    QSet<QString> m_selectedIds;
    QList<Message> m_selected; // by created_at, oldest first
    QString m_contextMenuId;
};

} // namespace kv
