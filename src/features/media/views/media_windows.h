#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

class QQmlEngine;

namespace kv {

class ProviderContainer;

// The media window's entry points for the views of the main window: the message bubbles open a chat's
// media, the task detail a list of its own items. Each call reads the controller of the caller's window
// and returns at once; the window shows when the payload arrives.
class MediaWindows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The item of a tapped message (its metadata as the message holds it, type "image" or "video").
    Q_INVOKABLE QVariantMap fallbackItem(const QDateTime &createdAt, const QVariantMap &metadata, const QString &id,
                                         const QString &senderAvatarUrl, const QString &senderName,
                                         const QString &type) const;
    // `fallback` may be empty.
    Q_INVOKABLE void openChatMedia(const QVariantMap &fallback, const QString &groupId, const QString &firstId);
    Q_INVOKABLE void openForItems(const QVariantList &items, const QString &firstId, const QString &title);

private:
    ProviderContainer *container() const;
};

// Prepares a media window's engine: its picture provider.
void installMediaWindowEngine(QQmlEngine *engine);

} // namespace kv
