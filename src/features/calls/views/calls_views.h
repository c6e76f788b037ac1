#pragma once

// The calls views' types: the incoming-call page's state, attached to its window's providers when
// complete, and the fixed colours of the call screens.

#include "features/calls/incoming/incoming_call_controller.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class IncomingCallState : public kv::IncomingCallViewController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IncomingCallState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit IncomingCallState(QObject *parent = nullptr) : IncomingCallViewController(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

struct IncomingCallViewControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::IncomingCallViewController)
    QML_NAMED_ELEMENT(IncomingCallViewController)
    QML_UNCREATABLE("Declared as IncomingCallState")
};

// The call screens' colours: the same in both themes (a call is always on its dark backdrop).
class CallColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)        // behind a call page
    Q_PROPERTY(QColor gradientStart READ gradientStart CONSTANT)  // the backdrop: deep navy,
    Q_PROPERTY(QColor gradientMiddle READ gradientMiddle CONSTANT) // near black,
    Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)      // dark indigo
    Q_PROPERTY(QColor accept READ accept CONSTANT)                // answer button, ripple, pill dot
    Q_PROPERTY(QColor decline READ decline CONSTANT)              // decline button
    Q_PROPERTY(QColor ink READ ink CONSTANT)                      // text and icons on the call window
    Q_PROPERTY(QColor transparent READ transparent CONSTANT)      // the call window's own colour
    Q_PROPERTY(QColor warning READ warning CONSTANT)              // a lost connection, a stuck share
    Q_PROPERTY(QColor slate READ slate CONSTANT)                  // a tile whose video is off
    Q_PROPERTY(QColor panel READ panel CONSTANT)                  // the call window's pickers
    Q_PROPERTY(QColor shade READ shade CONSTANT)                  // black: shadows, veils, screen tiles
public:
    explicit CallColors(QObject *parent = nullptr) : QObject(parent) {}
    static QColor background() { return QColor::fromRgb(0x0B1020); }
    static QColor gradientStart() { return QColor::fromRgb(0x0F1B3D); }
    static QColor gradientMiddle() { return QColor::fromRgb(0x05070D); }
    static QColor gradientEnd() { return QColor::fromRgb(0x1E1B4B); }
    static QColor accept() { return QColor::fromRgb(0x22C55E); }
    static QColor decline() { return QColor::fromRgb(0xEF4444); }
    static QColor ink() { return QColor::fromRgb(0xFFFFFF); }
    static QColor transparent() { return QColor(Qt::transparent); }
    static QColor warning() { return QColor::fromRgb(0xF59E0B); }
    static QColor slate() { return QColor::fromRgb(0x1E293B); }
    static QColor panel() { return QColor::fromRgb(0x1C1F2A); }
    static QColor shade() { return QColor::fromRgb(0x000000); }
};

} // namespace kv
