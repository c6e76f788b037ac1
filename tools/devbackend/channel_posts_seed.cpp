#include "channel_posts_seed.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

const QString kBotId = QStringLiteral("a0000000-0000-4000-8000-000000000020");
constexpr qint64 kSpanMs = 60LL * 24 * 3600 * 1000;

bool hasChannel(const QJsonObject &tables)
{
    const QString id = QString::fromLatin1(kAdsChannelId);
    for (const QJsonValue &g : tables.value(QStringLiteral("groups")).toArray())
        if (g.toObject().value(QStringLiteral("id")).toString() == id)
            return true;
    return false;
}

QString postText(int n)
{
    const QString number = QString::number(n);
    switch (n % 5) {
    case 0:
        return QStringLiteral("Chiến dịch mới #%1\nTên Ads: Khuyến mãi mùa %2\nUID: 23850%3").arg(number, QString::number(n % 4 + 1), number.rightJustified(5, QLatin1Char('0')));
    case 1:
        return QStringLiteral("Báo cáo ngân sách #%1: đã chi %2.000 đ").arg(number, QString::number(n % 97 + 3));
    case 2:
        return QStringLiteral("Cảnh báo: tài khoản quảng cáo #%1 sắp hết hạn mức").arg(number);
    case 3:
        return n % 15 == 3 ? QStringLiteral("Duyệt lại quảng cáo\nID: 9100%1").arg(number) : QStringLiteral("Đồng bộ số liệu #%1 hoàn tất").arg(number);
    default:
        return QStringLiteral("Lượt hiển thị hôm nay tăng %1%").arg(n % 40);
    }
}

} // namespace

void addChannelPosts(QJsonObject &tables, const QDateTime &now)
{
    if (!hasChannel(tables))
        return;
    QJsonArray messages = tables.value(QStringLiteral("messages")).toArray();
    const qint64 last = now.toMSecsSinceEpoch() - 5 * 60 * 1000;
    const qint64 step = kSpanMs / kChannelPostCount;
    for (int i = 0; i < kChannelPostCount; ++i) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(last - qint64(kChannelPostCount - 1 - i) * step, Qt::UTC);
        messages.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("d5000000-0000-4000-8000-%1").arg(i + 1, 12, 10, QLatin1Char('0'))},
            {QStringLiteral("group_id"), QString::fromLatin1(kAdsChannelId)},
            {QStringLiteral("sender_id"), kBotId},
            {QStringLiteral("content"), postText(i + 1)},
            {QStringLiteral("content_type"), QStringLiteral("text")},
            {QStringLiteral("metadata"), QJsonObject()},
            {QStringLiteral("created_at"), at.toString(Qt::ISODateWithMs)},
        });
    }
    tables.insert(QStringLiteral("messages"), messages);
}

} // namespace kv::devbackend
