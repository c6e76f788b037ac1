#pragma once

#include "utils/result.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// Reads `columns` of every message of a group in a period of local days (from local 00:00 of `first`
// to local 00:00 of the day after `last`, excluded), the earliest first, in pages of kPageSize ordered
// by created_at then id, until a page comes back short.
class PeriodReader
{
public:
    static constexpr qint64 kPageSize = 1000;

    static QCoro::Task<Result<QList<QJsonObject>>> read(QString groupId, QDate first, QDate last, QString columns);
};

} // namespace kv
