#pragma once

#include "features/chat/models/message.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace kv::post_cards {

// Pictures of a post: at most four cells, the rest counted on the last one.
int gridShown(int count);
int gridOverflow(int count);
// Width : height of the grid of `shown` cells (1: 1.4, 2: 2, 3: 1.5, 4: 1.4).
double gridAspect(int shown);
// The cells of a grid `width` × `height`, 2 px apart: one; two side by side; one on the left half and
// two stacked on the right; two rows of two.
QList<QRectF> gridCells(int shown, double width, double height);
// The tallest a post's picture, grid or video may be: 320 on wide layouts, else 34 % of the window's
// height within 200–320.
double mediaMaxHeight(bool wideLayout, double windowHeight);
// Decode width of a post picture: window width × fraction × pixel ratio within 1–1080.
int decodeWidth(double windowWidth, double fraction, double devicePixelRatio);

// The name in a card's header ("Bot Thông báo" when the sender has none).
QString senderName(const Message &post);

// The thread preview under a root post: the "Xem thêm n phản hồi…" line (empty up to three comments),
// the last three comments (oldest first), the count line and the comment button's text.
struct ThreadPreview
{
    QString moreText;
    QList<Message> shown;
    QString countText;
    QString commentText;
};
ThreadPreview threadPreview(const QList<Message> &commentsOldestFirst);
// The loaded replies to `postId` among `messages` (any order), oldest first.
QList<Message> commentsOf(const QList<Message> &messages, const QString &postId);

} // namespace kv::post_cards
