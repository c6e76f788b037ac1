#pragma once

#include <QString>

namespace kv {

// The kind of chat the group creation page makes, with the texts that differ between kinds. Only an
// ordinary group, a topic channel and a notification channel are made there; any other type text
// ("dm", "announcement", unknown) is an ordinary group.
struct CreateGroupKind
{
    enum Type { Normal, Topic, Bot };

    Type type = Normal;

    static CreateGroupKind fromText(const QString &type);

    // The `groups.type` value sent for this kind.
    QString typeText() const;
    bool isTopic() const { return type == Topic; }
    bool isBot() const { return type == Bot; }

    QString title() const;
    // Empty for an ordinary group, which has no banner.
    QString bannerText() const;
    QString bannerIcon() const;
    QString nameLabel() const;
    QString nameIcon() const;
    QString peopleHeader() const;
    QString emptyNameToast() const;
    QString failureToast(const QString &error) const;
    // Only an ordinary group needs someone besides its creator.
    bool needsMembers() const { return type == Normal; }
    bool hasSelectAll() const { return type == Topic; }
};

} // namespace kv
