#pragma once

#include "features/chat/models/edit_history_entry.h"
#include "state/provider.h"

#include <QObject>
#include <QVariantList>

namespace kv {

// The edit history dialog's state: the earlier texts of one message, newest edit first, while the
// dialog lives (the provider is let go with it).
class EditHistoryState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // [{time, text}]
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit EditHistoryState(QObject *parent = nullptr) : QObject(parent) {}

    void watch(ProviderContainer *container, const QString &messageId);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    const QVariantList &entries() const { return m_entries; }

Q_SIGNALS:
    void changed();

private:
    ProviderSubscription m_sub;
    bool m_loading = true;
    bool m_failed = false;
    QVariantList m_entries;
};

} // namespace kv
