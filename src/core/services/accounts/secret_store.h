#pragma once

#include "utils/result.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The OS secret store (Secret Service over D-Bus through QtKeychain, default options, no clear-text
// fallback). A key that is absent is not an error; an unreachable or locked store is.
class SecretStore
{
public:
    explicit SecretStore(QString service) : m_service(std::move(service)) {}

    // nullopt when the key is absent.
    QCoro::Task<Result<std::optional<QString>>> read(const QString &key) const;
    QCoro::Task<Result<void>> write(const QString &key, const QString &text) const;
    // Deleting an absent key succeeds.
    QCoro::Task<Result<void>> remove(const QString &key) const;

    const QString &service() const { return m_service; }

private:
    QString m_service;
};

} // namespace kv
