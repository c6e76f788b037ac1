#include "features/assistant/assistant_feature.h"

#include "features/assistant/controller/local_agent_provider.h"

namespace kv {

FeatureDescriptor assistantFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("assistant");
    d.pages.append({QStringLiteral("TroLyAiPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Assistant/TroLyAiPage.qml")),
                    QStringLiteral("Trợ lý AI")});
    d.pages.append({QStringLiteral("AgentSettingsPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Assistant/AgentSettingsPage.qml")),
                    QStringLiteral("Cấu hình trợ lý AI")});
    // Listening alone keeps the controller, and with it the agent's auto start, alive while the rail shows.
    d.railServices.push_back([](ProviderContainer &c) { return c.listen(assistant::localAgentProvider, {}); });
    return d;
}

} // namespace kv
