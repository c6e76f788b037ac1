#include "services/backend/device_id.h"

#include <QRandomGenerator>
#include <QSettings>

#include <array>

namespace kv {

namespace {
QString &cached()
{
    static QString id;
    return id;
}
} // namespace

QString DeviceId::get()
{
    if (!cached().isEmpty())
        return cached();
    QSettings prefs;
    QString id = prefs.value(QStringLiteral("device_session_id")).toString();
    if (id.isEmpty()) {
        std::array<quint32, 4> words{};
        QRandomGenerator::system()->fillRange(words.data(), words.size());
        id = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(words.data()), int(sizeof(words))).toHex());
        prefs.setValue(QStringLiteral("device_session_id"), id);
    }
    cached() = id;
    return id;
}

void DeviceId::resetCacheForTesting()
{
    cached().clear();
}

} // namespace kv
