#pragma once

#include "models/app_notification.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// What a notification row shows, decided in C++ (providers/notif_runs.h), as the `InboxKit` singleton
// for the rows of the inbox and of the top bar's dropdown, with the row's named colours.
class InboxKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor unreadTint READ unreadTint CONSTANT)
    // The program's clock, told again every minute: bindings of relative times read it to refresh.
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    static InboxKit *create(QQmlEngine *, QJSEngine *);

    QColor green() const;
    // The unread background of the light theme (the dark theme tints with the brand colour).
    QColor unreadTint() const;

    Q_INVOKABLE QColor accentColor(const kv::AppNotification &n) const;
    // An icon name of the shared kit.
    Q_INVOKABLE QString accentIcon(const kv::AppNotification &n) const;
    Q_INVOKABLE QString secondLine(const kv::AppNotification &n, int groupedCount, bool unread) const;
    QDateTime now() const;
    // Relative to `now` (bind it to the `now` property, so that the text follows the clock).
    Q_INVOKABLE QString timeAgo(const QDateTime &createdAt, const QDateTime &now) const;

Q_SIGNALS:
    void nowChanged();

private:
    explicit InboxKit(QObject *parent = nullptr);
};

} // namespace kv
