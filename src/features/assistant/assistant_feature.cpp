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
    // Listening alone makes the controller, and with it the agent's auto start, come with the signed-in
    // shell at every window width (the provider then stays for the run).
    d.shellServices.push_back([](ProviderContainer &c) { return c.listen(assistant::localAgentProvider, {}); });
    return d;
}

} // namespace kv
