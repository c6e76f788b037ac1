#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kv {

// An area the software renderer repaints whole, as one rectangle, each time it moves: laid over a
// list's content, above its rows. What lies under it, the rows and what is behind them (a
// wallpaper), is then drawn with a rectangular clip: the raster engine's plain copies and fills.
// Otherwise the clip is the union of every small piece that changed, and a large image or fill
// under hundreds of pieces goes through span fills, which the engine hands to pool threads at every
// frame. Being the front-most piece, its rectangle comes first into the renderer's sum of changed
// pieces, which then takes each further piece as already in it. It draws nothing (a transparent
// rectangle the engine skips), takes no input, and makes no node for a hardware renderer.
// Laid over content that changes in place (a month's days), repaint() has the next frame repaint it
// whole.
class RepaintArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RepaintArea(QQuickItem *parent = nullptr);

    Q_INVOKABLE void repaint();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    bool m_repaint = false;
};

} // namespace kv
