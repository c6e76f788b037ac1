#pragma once

// The call page's view types: its state, attached to its window's providers when complete, and the
// keeper of the call window bridge that the routed application loads.

#include "features/calls/page/call_page_model.h"
#include "state/provider.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class CallPageState : public kv::CallPageModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CallPageState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit CallPageState(QObject *parent = nullptr) : CallPageModel(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

struct CallPageModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CallPageModel)
    QML_NAMED_ELEMENT(CallPageModel)
    QML_UNCREATABLE("Declared as CallPageState")
};

// The call page's own colours, the same in both themes.
class CallPageColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor amber READ amber CONSTANT)         // a lost connection, on the page's end screen
    Q_PROPERTY(QColor darkAmber READ darkAmber CONSTANT) // the same on the panel's
public:
    explicit CallPageColors(QObject *parent = nullptr) : QObject(parent) {}
    static QColor amber() { return QColor::fromRgb(0xF59E0B); }
    static QColor darkAmber() { return QColor::fromRgb(0xD97706); }
};

// Keeps the call window bridge of its window's providers alive from its creation on; the bridge then
// lives as long as those providers (it is never disposed before them, and never made twice).
class CallWindowBridgeKeeper : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit CallWindowBridgeKeeper(QObject *parent = nullptr) : QObject(parent) {}
    void classBegin() override {}
    void componentComplete() override;

private:
    ProviderSubscription m_bridge;
};

} // namespace kv
