#pragma once

#include "features/chat/polls/create_poll_form.h"
#include "features/chat/polls/poll_card_model.h"
#include "features/chat/polls/poll_vote_session.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

// The poll views' state objects as the views declare them.

// A poll card's state; finds its window's providers when the card is complete, and shows its write
// failures as error toasts.
class PollCardState : public kv::PollCardModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit PollCardState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

// The poll form of a dialog. A new poll is sent through the list of its chat; the send goes on after
// the dialog is gone, and its failure is the error toast "Tạo bình chọn thất bại".
class CreatePollFormState : public kv::CreatePollForm
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CreatePollFormState(QObject *parent = nullptr) : CreatePollForm(parent) {}
    Q_INVOKABLE void sendTo(const QString &groupId);
};

// One opening of the vote sheet; its failures are error toasts.
class PollVoteState : public kv::PollVoteSession
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PollVoteState(QObject *parent = nullptr);
};

struct PollCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PollCardModel)
    QML_ANONYMOUS
};

struct CreatePollFormForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CreatePollForm)
    QML_ANONYMOUS
};

struct PollVoteSessionForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PollVoteSession)
    QML_ANONYMOUS
};

} // namespace kv
