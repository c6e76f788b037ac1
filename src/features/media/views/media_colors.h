#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The fixed dark colours of the media window (it does not follow the app's theme).
class MediaColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor page READ page CONSTANT)
    Q_PROPERTY(QColor bar READ bar CONSTANT)            // title bar, toolbar, seek strip
    Q_PROPERTY(QColor rail READ rail CONSTANT)
    Q_PROPERTY(QColor thumbGround READ thumbGround CONSTANT)
    Q_PROPERTY(QColor menu READ menu CONSTANT)
    Q_PROPERTY(QColor dialog READ dialog CONSTANT)
    Q_PROPERTY(QColor close READ close CONSTANT)
    Q_PROPERTY(QColor selected READ selected CONSTANT)
    Q_PROPERTY(QColor veil READ veil CONSTANT)          // the navigation arrows' disc
    Q_PROPERTY(QColor ink READ ink CONSTANT)            // white text and icons, used with opacity
    Q_PROPERTY(QColor black READ black CONSTANT)

public:
    using QObject::QObject;
    QColor page() const { return QColor(0x0E, 0x0E, 0x10); }
    QColor bar() const { return QColor(0x17, 0x17, 0x1A); }
    QColor rail() const { return QColor(0x14, 0x14, 0x16); }
    QColor thumbGround() const { return QColor(0x2A, 0x2A, 0x2E); }
    QColor menu() const { return QColor(0x23, 0x23, 0x27); }
    QColor dialog() const { return QColor(0x1D, 0x1D, 0x20); }
    QColor close() const { return QColor(0xDC, 0x26, 0x26); }
    QColor selected() const { return QColor(0x0E, 0x9F, 0x5D); }
    QColor veil() const { return QColor(0, 0, 0, 0x6B); }
    QColor ink() const { return QColor(Qt::white); }
    QColor black() const { return QColor(Qt::black); }
};

} // namespace kv
