/*
 * Holds one picture in memory and edits it. Each rotation, crop or stroke first puts the current
 * picture on a bounded undo list and then changes m_image. A stroke runs through beginStroke,
 * strokeTo and endStroke and is remembered once at its start, so undo takes it back whole. The
 * picture is encoded only in finish.
 */
#include "features/viewers/editor/image_editor_state.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

namespace kv {

namespace {
constexpr int kHistory = 20;
constexpr QRgb kPenColors[] = {0xffe53935, 0xfffdd835, 0xff43a047, 0xff1e88e5, 0xffffffff, 0xff000000};
} // namespace

ImageEditorState::ImageEditorState(QObject *parent) : QObject(parent), m_penColor(QColor::fromRgb(kPenColors[0])) {}

bool ImageEditorState::load(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so the pixels themselves are upright for editing
    // and for the PNG.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // QPainter cannot draw on some decoded formats, such as indexed ones, so every picture is
    // brought to one it can paint on.
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The old steps belong to the previous picture. A failed decode returns earlier and keeps both
    // picture and steps.
    m_history.clear();
    Q_EMIT imageChanged();
    return true;
}

void ImageEditorState::setPenColor(const QColor &color)
{
    if (m_penColor == color)
        return;
    m_penColor = color;
    Q_EMIT penColorChanged();
}

QList<QColor> ImageEditorState::penColors() const
{
    QList<QColor> out;
    for (QRgb c : kPenColors)
        out.append(QColor::fromRgba(c));
    return out;
}

void ImageEditorState::remember()
{
    // QImage shares its pixels until one copy is changed, so the copying cost falls on the next
    // edit.
    m_history.append(m_image);
    if (m_history.size() > kHistory)
        m_history.removeFirst();
}

void ImageEditorState::rotate(int quarterTurns)
{
    if (!loaded() || quarterTurns % 4 == 0)
        return;
    remember();
    m_image = m_image.transformed(QTransform().rotate(90.0 * quarterTurns));
    Q_EMIT imageChanged();
}

void ImageEditorState::crop(const QRectF &fraction)
{
    if (!loaded())
        return;
    // Normalizing accepts a rectangle dragged up or to the left, and the intersection cuts off
    // what lies outside. On a 400 x 200 picture, (0.5, 0.5, 0.75, 0.5) is clipped to width 0.5 and
    // gives 200 x 100 pixels at (200, 100).
    const QRectF clipped = fraction.normalized().intersected(QRectF(0, 0, 1, 1));
    const QRect pixels(qRound(clipped.x() * m_image.width()), qRound(clipped.y() * m_image.height()),
                       qRound(clipped.width() * m_image.width()), qRound(clipped.height() * m_image.height()));
    if (pixels.width() < 1 || pixels.height() < 1 || pixels == m_image.rect())
        return;
    remember();
    m_image = m_image.copy(pixels);
    Q_EMIT imageChanged();
}

void ImageEditorState::beginStroke(const QPointF &at)
{
    if (!loaded())
        return;
    remember();
    m_stroking = true;
    m_last = at;
    strokeTo(at);
}

void ImageEditorState::strokeTo(const QPointF &to)
{
    if (!m_stroking)
        return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the longer side, so strokes look alike at any resolution: 3000 px gives
    // 20, while 300 px would give 2 and is raised to 3.
    const double width = std::max(3.0, std::max(m_image.width(), m_image.height()) / 150.0);
    painter.setPen(QPen(m_penColor, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(m_last, to);
    m_last = to;
    painter.end();
    Q_EMIT imageChanged();
}

void ImageEditorState::endStroke()
{
    m_stroking = false;
}

void ImageEditorState::undo()
{
    if (m_history.isEmpty())
        return;
    m_image = m_history.takeLast();
    Q_EMIT imageChanged();
}

QByteArray ImageEditorState::finish() const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return png;
}

} // namespace kv
