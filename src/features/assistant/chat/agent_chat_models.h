#pragma once

#include "features/assistant/chat/agent_markdown.h"
#include "features/assistant/chat/agent_records.h"
#include "services/media/pasted_image.h"
#include "utils/keyed_list_model.h"

namespace kv::assistant {

// One row of the session list.
struct AgentSessionRow
{
    QString id;
    QString title;
    QString preview; // "Bạn: " + text, or "Chưa có tin"
    bool unread = false;
    bool active = false;
    bool operator==(const AgentSessionRow &) const = default;
};

class AgentSessionsModel : public KeyedListModel<AgentSessionRow>
{
    Q_OBJECT
public:
    enum Role { SessionIdRole = Qt::UserRole + 1, TitleRole, PreviewRole, UnreadRole, ActiveRole };
    Q_ENUM(Role)
    using KeyedListModel::KeyedListModel;

    void setState(const AgentChatState &state);
    static QString previewOf(const AgentSession &s);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const AgentSessionRow &row) const override { return row.id; }
};

// One item of the chat list: a message, a permission card or the typing indicator.
struct AgentChatItem
{
    enum Kind { Message, Permission, Typing };
    int kind = Message;
    QString key;
    bool fromUser = false;
    QString text;
    QString html; // agent messages only
    QStringList imageUrls;
    QString requestId;
    QString toolName;
    QString description;
    QString inputPreview;
    bool operator==(const AgentChatItem &) const = default;
};

class AgentChatItemsModel : public KeyedListModel<AgentChatItem>
{
    Q_OBJECT
public:
    enum Kind { Message = AgentChatItem::Message, Permission = AgentChatItem::Permission, Typing = AgentChatItem::Typing };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        FromUserRole,
        TextRole,
        HtmlRole,
        ImageUrlsRole,
        RequestIdRole,
        ToolNameRole,
        DescriptionRole,
        InputPreviewRole,
    };
    Q_ENUM(Role)
    using KeyedListModel::KeyedListModel;

    // The items of a session (none: an empty list), agent text rendered for the theme.
    void setSession(const AgentSession *session, bool dark);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const AgentChatItem &item) const override { return item.key; }

private:
    AgentMarkdownCache m_markdown;
};

// The images waiting in the composer, in the order added; each row's key names its bytes for the
// thumbnail provider.
class AgentPendingImagesModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    ~AgentPendingImagesModel() override;

    const QList<PastedImage> &images() const { return m_images; }
    void append(const QList<PastedImage> &images);
    void removeAt(int index);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_images.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The bytes under a key ("" when gone): the thumbnail provider reads them.
    static QByteArray bytesOf(const QString &key);

private:
    QList<PastedImage> m_images;
    QStringList m_keys;
};

} // namespace kv::assistant
