#pragma once

#include "supabase/session_store.h"

#include <QString>

#include <optional>

namespace kv {

// Keeps the signed-in session in "session.json" in the application-support directory, with the
// previous session in "session.json.bak" and atomic, durable replacement through "session.json.tmp".
// Files are readable by the user only (0600, in a 0700 directory). Signing out removes all three. Also migrates a session that an older
// version kept under the preference key "sb-<first host label>-auth-token".
class FileSessionStorage final : public supabase::SessionStore
{
public:
    // The process-wide store (created on first use with the flag cleared).
    static FileSessionStorage &instance();

    // `directory` overrides the application-support directory (empty string: unavailable);
    // `backendUrl` names the legacy preference key.
    explicit FileSessionStorage(std::optional<QString> directory = std::nullopt, QString backendUrl = {});

    void initialize() override;
    bool hasAccessToken() const override { return m_cached.has_value(); }
    QString accessToken() const override { return m_cached.value_or(QString()); }
    void persistSession(const QString &sessionJson) override;
    void removePersistedSession() override;

    // A session file or its backup existed at start-up but neither held a usable session.
    bool restoreFailed() const { return m_restoreFailed; }

    QString sessionFilePath() const { return m_sessionFile; }
    QString backupFilePath() const { return m_backupFile; }
    // Where a write goes before it is renamed over the session file.
    QString tmpFilePath() const;
    QString legacyPreferenceKey() const;

    // Usable: a JSON object whose access_token, token_type and refresh_token are strings and whose
    // user is an object with a string id. Expiry is not looked at.
    static bool isUsableSession(const QString &text);

private:
    std::optional<QString> readUsable(const QString &path) const;
    QString resolveDirectory(QString *error) const;

    std::optional<QString> m_directoryOverride;
    QString m_backendUrl;
    bool m_restoreFailed = false;
    std::optional<QString> m_cached;
    QString m_sessionFile; // empty when the directory is unavailable
    QString m_backupFile;
};

// The store's restore-failed flag, read by the authentication controller.
bool sessionRestoreFailed();

} // namespace kv
