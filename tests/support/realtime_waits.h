#pragma once

// Waiting for a realtime channel before writing the rows it should see: a change made before the
// channel joined never reaches it.
#include "supabase/supabase_client.h"

#include <QTest>

namespace kv::test {

// Whether, within the time, `client` holds a joined channel named `name` or, as a guard names its
// channels, `name` followed by ":" and a number.
inline bool channelJoined(const supabase::SupabaseClient &client, const QString &name, int timeoutMs = 10000)
{
    return QTest::qWaitFor(
        [&] {
            for (supabase::RealtimeChannel *ch : client.getChannels()) {
                if ((ch->name() == name || ch->name().startsWith(name + QLatin1Char(':')))
                    && ch->state() == supabase::RealtimeChannel::State::Joined)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

} // namespace kv::test
