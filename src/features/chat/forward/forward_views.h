#pragma once

// The forward dialog's and the pinned messages dialog's states, attached to their window's providers
// when complete.

#include "features/chat/forward/forward_controller.h"
#include "features/chat/pinned/pinned_messages_controller.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class ForwardState : public kv::ForwardController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ForwardState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ForwardState(QObject *parent = nullptr) : ForwardController(parent) {}
    void classBegin() override {}
    void componentComplete() override;

    // Starts a new forward of `message` (as the room hands it over) from `sourceGroupId`.
    Q_INVOKABLE void start(const kv::Message &message, const QString &sourceGroupId) { reset(message, sourceGroupId); }
};

class PinnedMessagesState : public kv::PinnedMessagesController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PinnedMessagesState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit PinnedMessagesState(QObject *parent = nullptr) : PinnedMessagesController(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

struct ForwardTargetsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ForwardTargetsModel)
    QML_NAMED_ELEMENT(ForwardTargetsModel)
    QML_UNCREATABLE("Made by its dialog state")
};

struct PinnedRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PinnedRowsModel)
    QML_NAMED_ELEMENT(PinnedRowsModel)
    QML_UNCREATABLE("Made by its dialog state")
};

} // namespace kv
