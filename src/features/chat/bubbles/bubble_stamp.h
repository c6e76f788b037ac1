#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The time under a bubble and, before it, the sending clock or the sent check of one's own messages,
// drawn as one picture that every bubble with the same time, mark, colour and font shares. A list
// draws every row again on each frame it moves, and one small picture costs less to draw there than
// two texts laid out glyph by glyph.
class BubbleStamp : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY stampChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY stampChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY stampChanged)
    // The mark's icon name ("clock", "check"), "" for none, and its size in pixels (as an icon's).
    Q_PROPERTY(QString mark READ mark WRITE setMark NOTIFY stampChanged)
    Q_PROPERTY(qreal markSize READ markSize WRITE setMarkSize NOTIFY stampChanged)

public:
    explicit BubbleStamp(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &v) { set(m_text, v); }
    QColor color() const { return m_color; }
    void setColor(const QColor &v) { set(m_color, v); }
    QFont font() const { return m_font; }
    void setFont(const QFont &v) { set(m_font, v); }
    QString mark() const { return m_mark; }
    void setMark(const QString &v) { set(m_mark, v); }
    qreal markSize() const { return m_markSize; }
    void setMarkSize(qreal v) { set(m_markSize, v); }

Q_SIGNALS:
    void stampChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        changed();
        Q_EMIT stampChanged();
    }
    // Something drawn changed: the size now, the picture before the next frame.
    void changed();
    QFont markFont() const;

    QString m_text;
    QColor m_color = Qt::black;
    QFont m_font;
    QString m_mark;
    qreal m_markSize = 12;
    QImage m_image;
    bool m_imageStale = true;
};

} // namespace kv
