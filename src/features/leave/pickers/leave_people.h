#pragma once

// Who the leave form's person sheets offer.

#include "models/profile.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kv {

// The approver pool without rows that name no person (they could not be sent as the approver); the
// signed-in user stays.
QList<MiniProfile> leaveApproverChoices(const QList<MiniProfile> &pool);

struct HandoverCandidate
{
    Profile profile;
    QString department;
};
// Every profile in order but the signed-in user, disabled accounts and bots; with a query (already
// normalised) only those whose normalised "name department" contains it.
QList<HandoverCandidate> leaveHandoverCandidates(const QList<Profile> &profiles, const QHash<QString, QString> &departments,
                                                 const QString &me, const QString &query);

} // namespace kv
