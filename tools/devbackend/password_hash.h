#pragma once

#include <QString>

namespace kv::devbackend {

// Stored form: "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>" (32-byte key).
QString hashPassword(const QString &password, int iterations = 4096);
bool verifyPassword(const QString &password, const QString &stored);

} // namespace kv::devbackend
