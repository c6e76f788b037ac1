#pragma once

#include "features/chat/models/message.h"
#include "router/split_selection.h"
#include "utils/responsive.h"
#include "state/provider.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv {

// The topic post whose thread is open beside the chat in the wide pane, or none.
class TopicDetailController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(QVariant topic READ topicVariant NOTIFY stateChanged)
public:
    const std::optional<Message> &state() const { return m_state; }
    bool isOpen() const { return m_state.has_value(); }
    // Opening a topic: the embedded chat room closes the info panel first, then sets the post.
    void setState(std::optional<Message> topic);
    Q_INVOKABLE void close() { setState(std::nullopt); }
    // Opens a post (a kv::Message); anything else closes.
    Q_INVOKABLE void open(const QVariant &post)
    {
        setState(post.canConvert<Message>() ? std::optional(post.value<Message>()) : std::nullopt);
    }

Q_SIGNALS:
    void stateChanged();

private:
    QVariant topicVariant() const { return m_state ? QVariant::fromValue(*m_state) : QVariant(); }
    std::optional<Message> m_state;
};

// The chat shown in the wide pane, by group id, or none. It stays open through a change of layout as the
// chat page "/chat/<id>" (SplitSelection).
class SelectedChatController : public SplitSelection
{
    Q_OBJECT
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY stateChanged)
public:
    explicit SelectedChatController(std::shared_ptr<TopicDetailController> topicDetail)
        : SplitSelection(QStringLiteral("/chat/:groupId")), m_topicDetail(std::move(topicDetail))
    {
    }

    const std::optional<QString> &state() const { return m_state; }
    QString selectedId() const { return m_state.value_or(QString()); }
    // Selecting another chat (or none) closes the open topic; the info panel is left as it is.
    // Selecting the chat already selected changes nothing. An empty id selects none.
    Q_INVOKABLE void select(const QString &id);
    void select(std::optional<QString> id);
    // Declared here as well so that the views' type checks see it on this type.
    Q_INVOKABLE void followWidth(QObject *router, bool wide) { SplitSelection::followWidth(router, wide); }

Q_SIGNALS:
    void stateChanged();

protected:
    std::optional<QString> selectedItem() const override { return m_state; }
    void selectItem(const QString &id) override { select(id); }

private:
    std::shared_ptr<TopicDetailController> m_topicDetail;
    std::optional<QString> m_state;
};

// Whether the group info panel is open beside the chat.
class ChatInfoOpenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ state NOTIFY stateChanged)
public:
    bool state() const { return m_open; }
    // Flips the flag and returns the new value.
    Q_INVOKABLE bool toggle();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();

private:
    bool m_open = false;
};

// The selection of the wide chat pane. They live for the whole process and survive layout changes
// and the shell's disposal, but start empty again whenever the signed-in user changes.
extern const Provider<SelectedChatController> selectedChatProvider;
extern const Provider<TopicDetailController> topicDetailProvider;
extern const Provider<ChatInfoOpenController> chatInfoOpenProvider;

} // namespace kv
