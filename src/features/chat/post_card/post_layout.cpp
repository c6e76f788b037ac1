#include "features/chat/post_card/post_layout.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace kv::post_cards {

int gridShown(int count)
{
    return count <= 0 ? 0 : std::min(count, 4);
}

int gridOverflow(int count)
{
    return std::max(0, count - gridShown(count));
}

double gridAspect(int shown)
{
    switch (shown) {
    case 2:
        return 2.0;
    case 3:
        return 1.5;
    default:
        return 1.4;
    }
}

QList<QRectF> gridCells(int shown, double width, double height)
{
    constexpr double gap = 2;
    const double halfW = (width - gap) / 2;
    const double halfH = (height - gap) / 2;
    switch (shown) {
    case 1:
        return {QRectF(0, 0, width, height)};
    case 2:
        return {QRectF(0, 0, halfW, height), QRectF(halfW + gap, 0, halfW, height)};
    case 3:
        return {QRectF(0, 0, halfW, height), QRectF(halfW + gap, 0, halfW, halfH),
                QRectF(halfW + gap, halfH + gap, halfW, halfH)};
    case 4:
        return {QRectF(0, 0, halfW, halfH), QRectF(halfW + gap, 0, halfW, halfH), QRectF(0, halfH + gap, halfW, halfH),
                QRectF(halfW + gap, halfH + gap, halfW, halfH)};
    default:
        return {};
    }
}

double mediaMaxHeight(bool wideLayout, double windowHeight)
{
    return wideLayout ? 320.0 : std::clamp(0.34 * windowHeight, 200.0, 320.0);
}

int decodeWidth(double windowWidth, double fraction, double devicePixelRatio)
{
    return int(std::lround(std::clamp(windowWidth * fraction * devicePixelRatio, 1.0, 1080.0)));
}

QString senderName(const Message &post)
{
    const QString name = post.sender().displayName();
    return name.isEmpty() ? QStringLiteral("Bot Thông báo") : name;
}

ThreadPreview threadPreview(const QList<Message> &comments)
{
    ThreadPreview p;
    const qsizetype n = comments.size();
    if (n > 3)
        p.moreText = QStringLiteral("Xem thêm ") + QString::number(n - 3) + QStringLiteral(" phản hồi…");
    p.shown = comments.mid(std::max<qsizetype>(0, n - 3));
    p.countText = QString::number(n) + QStringLiteral(" phản hồi");
    p.commentText = n > 0 ? QStringLiteral("Thêm bình luận") : QStringLiteral("Bình luận");
    return p;
}

QList<Message> commentsOf(const QList<Message> &messages, const QString &postId)
{
    QList<Message> out;
    for (const Message &m : messages) {
        if (m.replyTo() && *m.replyTo() == postId)
            out.append(m);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Message &a, const Message &b) { return a.createdAt() < b.createdAt(); });
    return out;
}

} // namespace kv::post_cards
