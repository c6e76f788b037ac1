#pragma once

#include "features/chat/workflow_cards/card_action_bar.h"

#include <QtQml/qqmlregistration.h>

namespace kv {

// The duty cards' bar: report today's duty done, review a report, answer a shift swap, through the duty
// roster actions in force. The codes that succeed patch the card's status; any other code shows the duty
// (or, for a swap, the shift-swap) text. A swap answer carries no message id.
class DutyActionBar : public kv::CardActionBar
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DutyActionBar(QObject *parent = nullptr) : CardActionBar(parent) {}

    // The patch for an action's code; empty when the code is no success for that action.
    static QJsonObject patchFor(const QString &action, const QString &code);

protected:
    void start(const QString &action) override;
};

} // namespace kv
