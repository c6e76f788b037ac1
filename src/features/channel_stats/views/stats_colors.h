#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The statistics page's own colours (the `StatsColors` singleton): the figures' icon colours and the
// light page background.
class StatsColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor lightPage READ lightPage CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)

public:
    explicit StatsColors(QObject *parent = nullptr) : QObject(parent) {}
    static QColor green() { return QColor(0x0E, 0x9F, 0x5D); }
    static QColor amber() { return QColor(0xD9, 0x77, 0x06); }
    static QColor red() { return QColor(0xDC, 0x26, 0x26); }
    static QColor lightPage() { return QColor(0xF6, 0xF7, 0xF9); }
    static QColor white() { return QColor(Qt::white); }
};

} // namespace kv
