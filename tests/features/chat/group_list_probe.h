/*
 * Lets tests call the group list's inner steps directly: a list is published on the notifier
 * itself, while change payloads and reconcile requests go to its sync object, so a test can feed
 * in events without a server sending them.
 */
#pragma once

// Reaches the group list's publishing, its change handlers and its reconcile request.

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/sync/group_list_sync.h"
#include "supabase/realtime/realtime_client.h"

namespace kv {

struct GroupListProbe
{
    static void publish(AllGroupsNotifier &n, QList<GroupWithPreview> list) { n.publishList(std::move(list)); }
    static void scheduleReconcile(AllGroupsNotifier &n) { n.sync().scheduleReconcile(); }
    static void memberChange(AllGroupsNotifier &n, const supabase::PostgresChangePayload &p)
    {
        n.sync().onMemberChange(p);
    }
    static void messageInsert(AllGroupsNotifier &n, const supabase::PostgresChangePayload &p)
    {
        n.sync().onMessageInsert(p);
    }
};

} // namespace kv
