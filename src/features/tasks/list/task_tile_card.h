#pragma once

#include "features/tasks/list/task_tile_view.h"
#include "features/tasks/models/task.h"
#include "widgets/painted_patches.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace kv {

class CircleImage;

// A row of the task list drawn by one item, under the texts a person reads (the title, the second line,
// the person and the due, which the row's QML lays over it): the glow under the card (red for overdue),
// the card with its border (red overdue, green selected), the hover and pressed tint, the focus ring, the
// priority dot, the unread badge, the comment, subtask and due icons with the subtask count, and the
// people (one avatar, or the overlapping avatars ringed in the surface colour and "+N"). Decorations the
// task lacks are not drawn at all. The only items it adds are made only when needed: a person's picture
// (a CircleImage over the disc), and the cluster of several people ("assigneeCluster", holding theirs).
//
// It works out the texts itself (`tileText`, TaskTileView of the task at the program clock's now, again
// each minute), takes its own taps, hover and keys (Enter, Return and Space), and answers them with
// `tapped()`. Shapes are painted once per look into small images shared by every row of the process;
// the card and other rounded boxes are nine-patches of them, so a row keeps no image of its own size.
class TaskTileCard : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::Task record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(kv::TaskTileView tileText READ tileText NOTIFY tileTextChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    // The unread badge's width (0 without a badge): the title gives it room.
    Q_PROPERTY(qreal badgeWidth READ badgeWidth NOTIFY layoutChanged)
    // The widest the person's name may be, beside the subtasks and the due.
    Q_PROPERTY(qreal peopleRoom READ peopleRoom NOTIFY layoutChanged)

public:
    explicit TaskTileCard(QQuickItem *parent = nullptr);

    Task record() const { return m_record; }
    void setRecord(const Task &task);
    TaskTileView tileText() const { return m_view; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    qreal badgeWidth() const { return m_badgeWidth; }
    qreal peopleRoom() const { return m_peopleRoom; }

    // The hover and the taps reach only the card, not the margins around it.
    bool contains(const QPointF &point) const override;

Q_SIGNALS:
    void recordChanged();
    void tileTextChanged();
    void selectedChanged();
    void wideChanged();
    void hoveredChanged();
    void pressedChanged();
    void layoutChanged();
    void tapped();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    struct Avatar
    {
        QRectF disc;
        QString name;
        QString url;
    };

    void refreshView();
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void relayout();
    void redraw() { polish(); }
    void place(const QString &key, const QRectF &rect, const QSize &pixels, const std::function<void(QPainter &)> &paint);
    void placeBox(const QRectF &rect, qreal radius, const QColor &fill, qreal borderWidth, const QColor &border);
    void placeText(const QString &text, const QFont &font, const QColor &color, QPointF topLeft, qreal lineHeight);
    void placeIcon(const QString &name, qreal size, const QColor &color, QPointF topLeft);
    void placeAvatars(const std::vector<Avatar> &avatars, qreal radius, bool ringed);
    void setCluster(const QRectF &rect);
    void syncPictures(const std::vector<Avatar> &avatars, qreal radius, QQuickItem *host);

    Task m_record;
    TaskTileView m_view;
    bool m_selected = false;
    bool m_wide = true;
    bool m_hovered = false;
    bool m_pressed = false;
    qreal m_badgeWidth = 0;
    qreal m_peopleRoom = 0;
    std::vector<PaintedPatch> m_patches;
    QPointer<QQuickItem> m_cluster;
    std::vector<QPointer<CircleImage>> m_pictures;
    bool m_nodesStale = true;
};

} // namespace kv
