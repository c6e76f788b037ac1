#pragma once

#include "supabase/session_store.h"

#include <QString>

namespace kv::test {

// A session store that keeps the session in memory only (nothing written to disk).
class MemorySessionStore final : public supabase::SessionStore
{
public:
    QString kept;
    void initialize() override {}
    bool hasAccessToken() const override { return !kept.isEmpty(); }
    QString accessToken() const override { return kept; }
    void persistSession(const QString &json) override { kept = json; }
    void removePersistedSession() override { kept.clear(); }
};

} // namespace kv::test
