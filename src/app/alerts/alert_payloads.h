#pragma once

#include <QMetaType>
#include <QString>

namespace kv {

// The extra of "/alarm": what the urgent alarm screen shows.
struct AlarmPayload
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
public:
    QString title;
    QString body; // may be empty
};

// The extra of "/buzz": who buzzed, in which chat.
struct BuzzPayload
{
    Q_GADGET
    Q_PROPERTY(QString senderName MEMBER senderName)
    Q_PROPERTY(QString groupId MEMBER groupId)
public:
    QString senderName;
    QString groupId;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::AlarmPayload)
Q_DECLARE_METATYPE(kv::BuzzPayload)
