#pragma once

#include "features/chat/workflow_cards/card_action_bar.h"

#include <QtQml/qqmlregistration.h>

namespace kv {

// The leave request card's bar: "Đồng ý" decides at once; "Từ chối" first asks for an optional reason
// (rejectNoteRequested; the view's dialog answers with answerRejectNote). "ok" patches the card, any
// other code shows its text; a dismissed dialog re-enables the buttons and sends nothing.
class LeaveActionBar : public kv::CardActionBar
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LeaveActionBar(QObject *parent = nullptr) : CardActionBar(parent) {}

    // The dialog's answer: `submitted` false when it was closed without "Từ chối".
    Q_INVOKABLE void answerRejectNote(bool submitted, const QString &text);

    static QJsonObject patchFor(bool approve, const QString &note);

Q_SIGNALS:
    void rejectNoteRequested();

protected:
    void start(const QString &action) override;

private:
    void decide(bool approve, std::optional<QString> note);

    bool m_askingNote = false;
};

} // namespace kv
