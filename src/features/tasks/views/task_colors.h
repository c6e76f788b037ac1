#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// The task screens' own colours: green for the accent, "done" and positive actions, blue for an open
// status, red for overdue, high priority and destructive actions, and the priority and badge colours.
class TaskColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor open READ open CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor unreadBadge READ unreadBadge CONSTANT)
    Q_PROPERTY(QColor selectedLight READ selectedLight CONSTANT)
    Q_PROPERTY(QColor tileBorderLight READ tileBorderLight CONSTANT)
    Q_PROPERTY(QColor sectionBandLight READ sectionBandLight CONSTANT)

public:
    static TaskColors *create(QQmlEngine *, QJSEngine *);
    // The same colours for C++ views that draw themselves.
    static const TaskColors &palette();

    QColor accent() const { return QColor(0x0E, 0x9F, 0x5D); }
    QColor open() const { return QColor(0x25, 0x63, 0xEB); }
    QColor danger() const { return QColor(0xDC, 0x26, 0x26); }
    QColor unreadBadge() const { return QColor(0xFA, 0x3E, 0x3E); }
    QColor selectedLight() const { return QColor(0xE6, 0xF7, 0xEE); }
    QColor tileBorderLight() const { return QColor(0xE4, 0xE7, 0xEC); }
    QColor sectionBandLight() const { return QColor(0xF8, 0xFA, 0xFC); }

    // Green for exactly "done", blue for anything else (the raw value, not normalised).
    Q_INVOKABLE QColor status(const QString &status) const;
    // "low" and any unknown value grey, "medium" amber, "high" red.
    Q_INVOKABLE QColor priority(const QString &priority) const;
    // The colour of a status action by its label: "Mở lại" takes `muted`, every other label green.
    Q_INVOKABLE QColor action(const QString &label, const QColor &muted) const;
    // The icon of a status action: a check mark for the completion labels, circular arrows for "Mở lại",
    // a right arrow otherwise. `labelButton` false: the round button knows only "Hoàn thành" and "Mở lại".
    Q_INVOKABLE QString actionIcon(const QString &label, bool labelButton) const;

    // The labels of the status and priority pills.
    Q_INVOKABLE QString statusLabel(const QString &status) const;
    Q_INVOKABLE QString priorityLabel(const QString &priority) const;

private:
    using QObject::QObject;
};

} // namespace kv
