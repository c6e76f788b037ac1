#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

namespace kv {

// The small picture editor: quarter-turn rotations, a crop to a rectangle and a freehand pen in a few
// colours, with undo. `finish` gives the result as PNG bytes.
class ImageEditorState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY imageChanged)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY imageChanged)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY imageChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY imageChanged)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor NOTIFY penColorChanged)
    Q_PROPERTY(QList<QColor> penColors READ penColors CONSTANT)

public:
    explicit ImageEditorState(QObject *parent = nullptr);

    // Opens the editor on encoded bytes; false when they do not decode.
    Q_INVOKABLE bool load(const QByteArray &bytes);
    const QImage &image() const { return m_image; }
    bool loaded() const { return !m_image.isNull(); }
    int imageWidth() const { return m_image.width(); }
    int imageHeight() const { return m_image.height(); }
    bool canUndo() const { return !m_history.isEmpty(); }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor &color);
    QList<QColor> penColors() const;

    // +1 a quarter turn clockwise, -1 counter-clockwise.
    Q_INVOKABLE void rotate(int quarterTurns);
    // Crops to a rectangle given in fractions of the picture (0..1); an empty crop does nothing.
    Q_INVOKABLE void crop(const QRectF &fraction);
    // A pen stroke in picture pixels.
    Q_INVOKABLE void beginStroke(const QPointF &at);
    Q_INVOKABLE void strokeTo(const QPointF &to);
    Q_INVOKABLE void endStroke();
    Q_INVOKABLE void undo();
    // The edited picture as PNG bytes.
    Q_INVOKABLE QByteArray finish() const;

Q_SIGNALS:
    void imageChanged();
    void penColorChanged();

private:
    void remember();

    QImage m_image;
    QList<QImage> m_history;
    QColor m_penColor;
    QPointF m_last;
    bool m_stroking = false;
};

} // namespace kv
