#pragma once

#include <QDateTime>
#include <QJsonObject>

namespace kv::devbackend {

// The demo duty roster, made relative to `now` in local time: one active roster of an.nguyen's started
// six weeks ago on a Monday, with binh.tran … hai.vu on Monday to Saturday; a day last week cancelled by
// the manager and a day of this week swapped to another person; a log for every duty day from the start
// to today (done, missed, one missed and excused, reported and waiting, today's pending); khanh.dang an
// active report viewer and mai.bui a former one. Added to `tables`.
void addDutySeed(QJsonObject &tables, const QDateTime &now);

} // namespace kv::devbackend
