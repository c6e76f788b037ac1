#pragma once

#include <QDateTime>
#include <QJsonObject>

namespace kv::devbackend {

// The notification channel "Kênh Ads Marketing" holds a steady stream of posts: kChannelPostCount of
// them, spread evenly over the two months before `now` (the last one a few minutes ago), every fifth
// naming an advertisement and its ID ("Tên Ads: …" then "UID: …"), some with an ID line alone. Added to
// `tables` only when the seed has that channel.
void addChannelPosts(QJsonObject &tables, const QDateTime &now);

inline constexpr int kChannelPostCount = 6000;
inline constexpr char kAdsChannelId[] = "b0000000-0000-4000-8000-0000000000d1";

} // namespace kv::devbackend
