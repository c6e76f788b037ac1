#pragma once

#include "features/chat/workflow_cards/card_action_bar.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The task deadline cards' bar (and the invitation's): commit, report done, ask for more time, approve
// or reject an extension, through the task actions in force. "ok" and "await_confirm" patch the card;
// any other code shows its text. Asking for more time first opens the extension request sheet; closing
// it unsent re-enables the buttons and shows nothing.
class DeadlineActionBar : public kv::CardActionBar
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime currentDue READ currentDue WRITE setCurrentDue NOTIFY inputChanged)

public:
    explicit DeadlineActionBar(QObject *parent = nullptr) : CardActionBar(parent) {}

    const QDateTime &currentDue() const { return m_currentDue; }
    void setCurrentDue(const QDateTime &v);

    // The local patch after a successful action (status, times, the extension's due and reason).
    static QJsonObject patchFor(const QString &action, const QString &code, const QDateTime &newDue = {},
                                const QString &reason = {});

protected:
    void start(const QString &action) override;

private:
    QDateTime m_currentDue;
};

} // namespace kv
