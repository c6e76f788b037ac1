#pragma once

#include "features/assistant/chat/agent_chat_models.h"
#include "features/assistant/chat/agent_chat_page.h"
#include "features/assistant/chat/agent_settings_page.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {
class PortalFilePicker;
}

namespace kv::assistant {

// The assistant pages' objects as their views declare them: each finds its window's providers.

class AgentChatPageModel : public kv::assistant::AgentChatPage, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AgentChatPageModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit AgentChatPageModel(QObject *parent = nullptr) : AgentChatPage(parent) {}
    void classBegin() override {}
    void componentComplete() override;

    // "Gửi ảnh": the desktop's chooser of pictures; the first picture chosen waits to be sent. A
    // desktop without a chooser gets the picker's snack bar.
    Q_INVOKABLE void pickImage();

private:
    PortalFilePicker *m_picker = nullptr;
};

class AgentSettingsPageModel : public kv::assistant::AgentSettingsPage, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AgentSettingsPageModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit AgentSettingsPageModel(QObject *parent = nullptr) : AgentSettingsPage(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

struct AgentChatPageForeign
{
    Q_GADGET
    QML_FOREIGN(kv::assistant::AgentChatPage)
    QML_NAMED_ELEMENT(AgentChatView)
    QML_UNCREATABLE("Declared as AgentChatPageModel")
};

struct AgentSettingsPageForeign
{
    Q_GADGET
    QML_FOREIGN(kv::assistant::AgentSettingsPage)
    QML_NAMED_ELEMENT(AgentSettingsView)
    QML_UNCREATABLE("Declared as AgentSettingsPageModel")
};

struct AgentChatItemsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::assistant::AgentChatItemsModel)
    QML_NAMED_ELEMENT(AgentChatItems)
    QML_UNCREATABLE("Owned by the assistant page")
};

struct AgentSessionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::assistant::AgentSessionsModel)
    QML_NAMED_ELEMENT(AgentSessions)
    QML_UNCREATABLE("Owned by the assistant page")
};

// The QR code of a text as an image (libqrencode), black modules on white with a quiet zone.
QImage agentQrImage(const QString &text, int size);

} // namespace kv::assistant
