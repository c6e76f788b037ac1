#pragma once

#include "features/chat/models/message.h"

#include <QList>
#include <QObject>
#include <QString>

namespace kv {

// The pinned banner above the list: the newest loaded pinned message that is not recalled, its
// preview and how many loaded pinned messages there are (recalled ones included, as the pinned-messages
// dialog lists them). Pinned messages older than the loaded part are neither counted nor shown.
class PinnedBanner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString messageId READ messageId NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString chipText READ chipText NOTIFY changed)

public:
    explicit PinnedBanner(QObject *parent = nullptr) : QObject(parent) {}

    // The preview of a pinned message by its content type.
    static QString previewOf(const Message &m);

    // From the loaded messages, newest first.
    void update(const QList<Message> &newestFirst);

    bool shown() const { return m_count > 0; }
    const QString &messageId() const { return m_id; }
    const QString &preview() const { return m_preview; }
    int count() const { return m_count; }
    QString chipText() const { return QString::number(m_count) + QStringLiteral(" ghim"); }

Q_SIGNALS:
    void changed();

private:
    QString m_id;
    QString m_preview;
    int m_count = 0;
};

} // namespace kv
