#pragma once

#include "state/provider.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace kv {

// Whether the manifest's latest release is newer than the installed build (an entry without an address
// still counts): the settings hub's dot on "Lịch sử cập nhật". Asked once, when first read.
class UpdateAvailability : public QObject
{
    Q_OBJECT
public:
    explicit UpdateAvailability(QObject *parent = nullptr);
    bool available() const { return m_available; }

Q_SIGNALS:
    void availableChanged();

private:
    QCoro::Task<> load();
    bool m_available = false;
};

extern const Provider<UpdateAvailability> updateAvailableProvider;

} // namespace kv
