#pragma once

#include <QObject>

namespace kv {

// The drag of one message row that starts a reply: the row follows the pointer up to 72 px, only to the
// right for others' messages and only to the left for one's own; crossing 52 px taps the haptic hook
// once per crossing, and a release at 52 px or beyond asks for the reply. The view animates the way
// back by writing `offset`.
class SwipeReply : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool swipeRight READ swipeRight WRITE setSwipeRight NOTIFY swipeRightChanged)
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY offsetChanged)
    // 0 at rest, 1 at the trigger distance: the reply badge's opacity (its scale is 0.5 + 0.5 × this).
    Q_PROPERTY(qreal progress READ progress NOTIFY offsetChanged)

public:
    static constexpr qreal kMaxOffset = 72;
    static constexpr qreal kTrigger = 52;

    explicit SwipeReply(QObject *parent = nullptr) : QObject(parent) {}

    bool swipeRight() const { return m_swipeRight; }
    void setSwipeRight(bool v);
    qreal offset() const { return m_offset; }
    void setOffset(qreal v);
    bool armed() const { return m_armed; }
    qreal progress() const;

    // A horizontal movement of the drag.
    Q_INVOKABLE void dragBy(qreal dx);
    // The pointer is lifted: true (and replyRequested) when the row was at the trigger distance. The
    // offset stays for the view's way back.
    Q_INVOKABLE bool release();

Q_SIGNALS:
    void swipeRightChanged();
    void offsetChanged();
    void haptic();
    void replyRequested();

private:
    bool m_swipeRight = true;
    qreal m_offset = 0;
    bool m_armed = false;
};

} // namespace kv
