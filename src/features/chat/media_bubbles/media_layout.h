#pragma once

#include "features/chat/models/message.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace kv::media_bubbles {

// How wide a picture or video of a bubble is drawn, in logical pixels, for a window W wide: 400 for a
// grid and 360 for the rest from 900 up; below, 80 % (grid) or 74 % of W, kept within 220–360 / 220–330.
double maxWidth(double windowWidth, bool grid);

// The pixel width bubble pictures are decoded at: the logical width times the pixel ratio, 1–1080.
int decodeWidth(double logicalWidth, double devicePixelRatio);

// The box of a single picture M wide. With both sides known (≥ 1): the picture's aspect, M wide, but at
// most 1.4 × M high (the width then follows). Without: M wide and height 0 (the picture's own height).
QSizeF singleImageSize(double maxWidth, std::optional<qint64> width, std::optional<qint64> height);

// At most five cells are shown; the fifth carries "+" and the count of the pictures left out.
int gridShown(int count);
int gridOverflow(int count);
// The cells of a grid G wide showing `shown` pictures (1–5), 2 px apart, and the grid's height.
QList<QRectF> gridCells(int shown, double gridWidth);
double gridHeight(int shown, double gridWidth);

// The media item id of picture `index` of a multi-picture message: the id, "_img" and the index, the
// index kept within the list (`count` pictures; "" when there are none).
QString gridItemId(const QString &messageId, int index, int count);

// A picture's address as the bubbles load it: http or https with a host; anything else gives an empty URL.
QUrl loadableUrl(const QString &url);

// A message's attachment is a video (by MIME type or extension).
bool fileIsVideo(const Message &m);

} // namespace kv::media_bubbles
