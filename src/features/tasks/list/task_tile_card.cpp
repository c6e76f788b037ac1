/*
 * Draws a task's row as one item out of painted pictures instead of a tree of child items. A
 * record and the current time give a TaskTileView; a change in it, in the size or in the theme
 * goes through relayout, which measures the widths the texts depend on, while hover, press,
 * selection and focus only ask for a redraw. updatePolish then lists the patches from back to
 * front, and updatePaintNode hands that list to the scene graph. People's pictures are the
 * exception: they are CircleImage items laid over the painted discs. The event handlers at the end
 * keep the hover and press states and report a tap.
 */
#include "features/tasks/list/task_tile_card.h"

#include "app_theme.h"
#include "app_tokens.h"
#include "features/tasks/views/task_colors.h"
#include "utils/clock.h"
#include "utils/minute_tick.h"
#include "widgets/circle_image.h"
#include "widgets/painted_patches.h"
#include "widgets/widgets_kit.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// The card's place in the row and the rows of its content, as the row was laid out: the card 5 px in
// from the top and bottom, its content 14 px in from its sides and 11 px from its top; the title row
// 22 high, the second line 20, the people and due row 30, 6 apart.
constexpr qreal kCardInset = 5;
constexpr qreal kCardRadius = 14;
constexpr qreal kSide = 14;
constexpr qreal kTop = kCardInset + 11;
constexpr qreal kSecondTop = kTop + 22 + 6;
// With these values the rows start at 16, 44 and 70 px, and the last ends at 100. They build on
// each other, so a change to one height moves every row below it.
constexpr qreal kThirdTop = kSecondTop + 20 + 6;
constexpr qreal kThirdHeight = 30;

// Where a box centred in `room` starts: whole pixels, as the row's layout placed its centred items.
qreal centred(qreal room, qreal size)
{
    // centred(22, 8) is 7. A half rounds away from zero, so centred(20, 15) would be 3, which is
    // why the comment icon in updatePolish uses a literal 2. An item larger than its room starts
    // before it, at a negative offset.
    return std::round((room - size) / 2);
}

// A font of a text role as AppText has it (a whole pixel size), in another weight or size when given.
QFont roleFont(const TextRole &role, int weight = -1, qreal size = 0)
{
    QFont f = QGuiApplication::font();
    f.setFamily(AppTheme::instance()->fontFamily());
    // A weight below 0 or a size of 0 means the role's own value. Qt refuses pixel sizes of 0 or
    // less, so the rounded size is held at 1 or more.
    f.setPixelSize(std::max(1, qRound(size > 0 ? size : role.size)));
    f.setWeight(QFont::Weight(weight < 0 ? role.weight : weight));
    if (role.hasLetterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, role.letterSpacing);
    return f;
}

// A rounded rectangle as Qt Quick's software renderer draws a Rectangle item, so that the row looks as it
// did when it was made of rectangles: each corner a quarter of an antialiased disc (the border's colour,
// the fill's inside it), the straight border and the fill as whole-pixel fills.
void paintBox(QPainter &p, const QRect &rect, qreal radius, const QColor &fill, qreal pen, const QColor &border)
{
    const int w = rect.width();
    const int h = rect.height();
    // The radius is capped at half the shorter side so that corners never overlap: a box 20 px
    // high with radius 14 gets 10.
    const int r = qFloor(std::min<qreal>(std::min(w, h) * 0.5, radius));
    // An invisible border takes no room either, so the fill then reaches the outer edge of the
    // box.
    if (border.alpha() == 0)
        pen = 0;
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (pen > 0) {
        const qreal across = std::min<qreal>(pen, w * 0.5);
        const qreal down = std::min<qreal>(pen, h * 0.5);
        // QRect::right() is x + width - 1, hence the + 1 for the real edge. Each strip leaves r
        // pixels free at both ends for the corner images. On a side that is all corner the strip
        // has no length, and the validity test skips it.
        const QRectF edges[] = {QRectF(QPointF(rect.x() + r, rect.y()), QPointF(rect.right() + 1 - r, rect.y() + down)),
                                QRectF(QPointF(rect.x() + r, rect.bottom() + 1 - down), QPointF(rect.right() + 1 - r, rect.bottom() + 1)),
                                QRectF(QPointF(rect.x(), rect.y() + r), QPointF(rect.x() + across, rect.bottom() + 1 - r)),
                                QRectF(QPointF(rect.right() + 1 - across, rect.y() + r), QPointF(rect.right() + 1, rect.bottom() + 1 - r))};
        for (const QRectF &edge : edges)
            if (edge.isValid())
                p.fillRect(edge, border);
    }
    if (r > 0) {
        const qreal dpr = p.device()->devicePixelRatio();
        // The disc is painted in device pixels to stay sharp: r = 10 at a ratio of 1.5 gives an
        // image 30 pixels wide. The quarters below are cut from it in those pixels, so they use
        // `side / 2` and not r.
        const int side = qRound(2 * r * dpr);
        QImage disc(side, side, QImage::Format_ARGB32_Premultiplied);
        disc.setDevicePixelRatio(dpr);
        disc.fill(Qt::transparent);
        QPainter d(&disc);
        d.setRenderHint(QPainter::Antialiasing);
        // The fill has to replace the border's disc and not blend with it. A translucent fill
        // would otherwise show the border's colour through, and a transparent one, as the focus
        // ring has, would leave a full disc instead of a ring.
        d.setCompositionMode(QPainter::CompositionMode_Source);
        d.setPen(Qt::NoPen);
        if (pen > 0) {
            d.setBrush(border);
            d.drawRoundedRect(QRectF(0, 0, 2 * r, 2 * r), r, r);
        }
        if (r > pen) {
            d.setBrush(fill);
            d.drawRoundedRect(QRectF(pen, pen, 2 * r - 2 * pen, 2 * r - 2 * pen), r, r);
        }
        d.end();
        // When the corners take up the whole box it is a circle, and the disc is drawn in one
        // piece.
        if (2 * r >= w && 2 * r >= h) {
            p.drawImage(QRectF(rect), disc);
        } else {
            const qreal half = side / 2.0;
            p.drawImage(QRectF(rect.x(), rect.y(), r, r), disc, QRectF(0, 0, half, half));
            p.drawImage(QRectF(rect.right() + 1 - r, rect.y(), r, r), disc, QRectF(half, 0, half, half));
            p.drawImage(QRectF(rect.x(), rect.bottom() + 1 - r, r, r), disc, QRectF(0, half, half, half));
            p.drawImage(QRectF(rect.right() + 1 - r, rect.bottom() + 1 - r, r, r), disc, QRectF(half, half, half, half));
        }
    }
    if (fill.alpha() == 0)
        return;
    const QRectF inner = QRectF(rect).marginsRemoved(QMarginsF(pen, pen, pen, pen));
    // The inner radius plus the pen is r, so these fills begin where the corner quarters end. The
    // middle column has the full height and the two side strips run only between the corners. No
    // two of them overlap, since a translucent fill would be darker where it was laid twice.
    const qreal ir = std::max<qreal>(0, r - pen);
    if (ir > 0) {
        p.fillRect(QRectF(QPointF(inner.x() + ir, inner.y()), QPointF(inner.right() - ir, inner.bottom())), fill);
        p.fillRect(QRectF(QPointF(inner.x(), inner.y() + ir), QPointF(inner.x() + ir, inner.bottom() - ir)), fill);
        p.fillRect(QRectF(QPointF(inner.right() - ir, inner.y() + ir), QPointF(inner.right(), inner.bottom() - ir)), fill);
    } else {
        p.fillRect(inner, fill);
    }
}

// A glyph or a short text centred in `box` as a Qt Quick text centres it (its baseline on a whole pixel).
void drawCentred(QPainter &p, const QRectF &box, const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.drawText(QPointF(box.x() + (box.width() - metrics.horizontalAdvance(text)) / 2,
                       std::floor(box.y() + (box.height() - metrics.height()) / 2 + metrics.ascent())),
               text);
}

// The alpha belongs in the key: the hover and press tints are one colour at 0.03 and 0.06 and
// would otherwise share a picture.
QString colorKey(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

TaskTileCard::TaskTileCard(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode, and the card would stay blank.
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
    setCursor(Qt::PointingHandCursor);
    // The view depends on the clock as well as on the record, so an unchanged record can read
    // differently a minute later.
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, &TaskTileCard::refreshView);
    connect(AppTheme::instance(), &AppTheme::changed, this, &TaskTileCard::relayout);
}

void TaskTileCard::setRecord(const Task &task)
{
    m_record = task;
    // Handlers of this signal run while m_view still holds the previous texts. tileTextChanged
    // follows once the view is new, and only if it differs.
    Q_EMIT recordChanged();
    refreshView();
}

void TaskTileCard::refreshView()
{
    TaskTileView next = TaskTileView::of(m_record, clock().now());
    // Most of the cost of a tick or a new record is saved here: a view equal to the last one
    // causes no measuring and no painting.
    if (next == m_view)
        return;
    m_view = std::move(next);
    Q_EMIT tileTextChanged();
    relayout();
}

void TaskTileCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
    // Selection changes colours and the border but no width, so a redraw is enough. setWide has to
    // measure again because the due's column grows from 92 to 104 px.
    redraw();
}

void TaskTileCard::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    Q_EMIT wideChanged();
    relayout();
}

void TaskTileCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
    redraw();
}

void TaskTileCard::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged();
    redraw();
}

bool TaskTileCard::contains(const QPointF &point) const
{
    // Qt Quick asks this for hits, so the 5 px strips above and below the card take neither clicks
    // nor hover. mouseReleaseEvent uses the same test to tell a click from a release outside.
    return QRectF(0, kCardInset, width(), height() - 2 * kCardInset).contains(point);
}

// The widths the row's texts depend on: the badge's, and the room the person's name has beside the
// subtask count and the due.
void TaskTileCard::relayout()
{
    qreal badge = 0;
    if (!m_view.badgeText.isEmpty()) {
        const QFont font = roleFont(AppTheme::instance()->bodyMedium(), QFont::Bold, AppTheme::instance()->scaled(11));
        // Text 7.2 px wide gives 8 + 12 = 20, as wide as the pill is high and so a circle; text
        // 15.3 px wide gives 28. Shorter texts stay at 20.
        badge = std::max<qreal>(20, std::ceil(QFontMetricsF(font).horizontalAdvance(m_view.badgeText)) + 12);
    }
    const QFont small = roleFont(AppTheme::instance()->bodySmall());
    const qreal checklist = m_view.checklistText.isEmpty()
        ? 0 : 14 + 3 + QFontMetricsF(small).horizontalAdvance(m_view.checklistText);
    const qreal due = m_view.dueKind == TaskTileView::NoDue ? 0 : (m_wide ? 104 : 92);
    const qreal trailing = checklist + due + (checklist > 0 && due > 0 ? 10 : 0);
    // For a narrow card 360 px wide with a due and a count text of 20 px, the count takes 37 and
    // the trailing part 37 + 92 + 10 = 139, which leaves 360 - 28 - 139 - 8 - 34 = 151. The widths
    // for the icon, the gaps and the due are repeated in updatePolish and must stay equal there,
    // or the texts would run into each other.
    const qreal room = width() - 2 * kSide - trailing - 8 - 34;
    if (badge != m_badgeWidth || room != m_peopleRoom) {
        m_badgeWidth = badge;
        m_peopleRoom = room;
        Q_EMIT layoutChanged();
    }
    // The redraw comes even when no width changed, because a theme change may alter only colours.
    redraw();
}

void TaskTileCard::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone, as when the row is repositioned, needs no new measuring or painting.
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void TaskTileCard::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The images are painted for the window's pixel ratio, and the focus ring is one of the
    // patches, so each of these changes needs a new list.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged || change == ItemActiveFocusHasChanged)
        redraw();
    // A hidden item may get no leave or release event. Without this reset it could reappear still
    // looking hovered or pressed.
    if (change == ItemVisibleHasChanged && !value.boolValue) {
        setHovered(false);
        setPressed(false);
    }
}

void TaskTileCard::place(const QString &key, const QRectF &rect, const QSize &pixels,
                         const std::function<void(QPainter &)> &paint)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Pictures are shared by key, so the key has to spell out whatever the painting varies by:
    // colours, sizes, texts and the fraction of a pixel. A detail left out would let one row show
    // another row's picture.
    m_patches.push_back({rect, sharedPaintedImage(key, pixels, dpr, paint)});
}

// A rounded box: a nine-patch of a small image (its corners and borders kept, its middle stretched), or,
// no larger than the image would be, an image of its own size.
void TaskTileCard::placeBox(const QRectF &rect, qreal radius, const QColor &fill, qreal borderWidth, const QColor &border)
{
    const QRect whole = rect.toAlignedRect();
    const int inset = qFloor(std::min<qreal>(std::min(whole.width(), whole.height()) * 0.5, radius));
    // A card with radius 14 needs only a 30x30 image, two corners of 14 and a middle of 2,
    // whatever its width, so cards of the same colours share it. A badge 20 px high with radius 10
    // is not above the limit of 22 and gets an image of its full size.
    const bool stretched = whole.width() > 2 * inset + 2 && whole.height() > 2 * inset + 2;
    const QSize size = stretched ? QSize(2 * inset + 2, 2 * inset + 2) : whole.size();
    const QString key = u"box:%1:%2:%3:%4:%5x%6"_s.arg(radius).arg(colorKey(fill)).arg(borderWidth).arg(colorKey(border))
                            .arg(size.width()).arg(size.height());
    place(key, QRectF(whole), size, [&](QPainter &p) { paintBox(p, QRect(QPoint(), size), radius, fill, borderWidth, border); });
    // This marks the patch that place has just appended, so nothing may be placed in between.
    if (stretched)
        m_patches.back().inset = inset;
}

// A line of text whose box starts at `topLeft` with the line's height, its baseline on a whole pixel as
// Qt Quick's texts have it.
void TaskTileCard::placeText(const QString &text, const QFont &font, const QColor &color, QPointF topLeft, qreal lineHeight)
{
    const QFontMetricsF metrics(font);
    const QRectF box(topLeft, QSizeF(metrics.horizontalAdvance(text) + 1, std::max(lineHeight, std::ceil(metrics.height()))));
    // On whole pixels, the text's fraction of a pixel inside the image.
    const QRect whole = box.toAlignedRect();
    // A text starting at x = 100.4 gets an image starting at 100 and is drawn 0.4 px into it. The
    // shift is part of the key because the same text at another fraction is a different picture.
    const QPointF shift = box.topLeft() - whole.topLeft();
    const QString key = u"text:%1:%2:%3:%4,%5"_s.arg(font.toString(), colorKey(color), text).arg(shift.x()).arg(shift.y());
    place(key, QRectF(whole), whole.size(), [&](QPainter &p) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(QPointF(shift.x(), std::floor(shift.y() + metrics.ascent())), text);
    });
}

// One icon of the shared set, as AppIcon draws it: the icon font's glyph centred in a square.
void TaskTileCard::placeIcon(const QString &name, qreal size, const QColor &color, QPointF topLeft)
{
    const WidgetsKit *kit = WidgetsKit::instance();
    QFont font = QGuiApplication::font();
    // Without the icon font the glyph is drawn in the app's font, bold and at three quarters of
    // the size: a 15 px icon uses 11 px text.
    font.setFamily(kit->iconFontAvailable() ? kit->iconFontFamily() : AppTheme::instance()->fontFamily());
    font.setPixelSize(kit->iconFontAvailable() ? int(size) : qRound(size * 0.75));
    font.setWeight(kit->iconFontAvailable() ? QFont::Normal : QFont::Bold);
    const QString glyph = kit->icon(name);
    const QString key = u"icon:%1:%2:%3"_s.arg(name).arg(size).arg(colorKey(color));
    place(key, QRectF(topLeft, QSizeF(size, size)), QSize(qCeil(size), qCeil(size)), [&](QPainter &p) {
        p.setPen(color);
        drawCentred(p, QRectF(0, 0, size, size), font, glyph);
    });
}

// The people's discs as UserAvatar draws them (the name's colour with a person, or the initials once
// a picture failed), each on a ring of the surface colour when `ringed`.
void TaskTileCard::placeAvatars(const std::vector<Avatar> &avatars, qreal radius, bool ringed)
{
    const WidgetsKit *kit = WidgetsKit::instance();
    const AppTheme *theme = AppTheme::instance();
    for (size_t i = 0; i < avatars.size(); ++i) {
        const Avatar &a = avatars[i];
        // The pictures share their index with the avatars. They are those of the previous pass,
        // since syncPictures runs after this method; a new picture that fails later brings a
        // redraw through its status signal.
        const CircleImage *picture = i < m_pictures.size() ? m_pictures[i].data() : nullptr;
        const bool initials = picture && (picture->status() == CircleImage::Error || picture->status() == CircleImage::Null);
        const QColor disc = kit->avatarColor(a.name);
        const QColor ring = ringed ? theme->surface() : QColor(Qt::transparent);
        // The ring is 3 px wider than the disc, which lies in it at (2, 2) as a centred item is placed.
        const qreal edge = ringed ? 2 : 0;
        // The mark names the three looks drawn below: the person glyph without a URL, the initials
        // after a failure, and a bare disc while a picture loads or covers it. The "i:" prefix
        // keeps initials from being taken for the glyph's name.
        const QString mark = a.url.isEmpty() ? u"person"_s : initials ? u"i:"_s + kit->avatarInitials(a.name) : QString();
        // On whole pixels, the ring's half pixel inside the image.
        const QRectF outer(a.disc.topLeft() - QPointF(edge, edge), QSizeF(2 * radius + (ringed ? 3 : 0), 2 * radius + (ringed ? 3 : 0)));
        const QRect whole = outer.toAlignedRect();
        const QPointF shift = outer.topLeft() - whole.topLeft();
        const QString key = u"avatar:%1:%2:%3:%4:%5,%6"_s.arg(radius).arg(colorKey(disc), colorKey(ring), mark).arg(shift.x()).arg(shift.y());
        place(key, QRectF(whole), whole.size(),
              [&](QPainter &p) {
                  p.translate(shift);
                  p.setPen(Qt::NoPen);
                  if (ringed) {
                      p.setBrush(ring);
                      p.drawEllipse(QRectF(QPointF(), outer.size()));
                  }
                  const QRectF circle(edge, edge, 2 * radius, 2 * radius);
                  p.setBrush(disc);
                  p.drawEllipse(circle);
                  p.setPen(Qt::white);
                  if (a.url.isEmpty()) {
                      QFont font = QGuiApplication::font();
                      const qreal iconSize = radius * 1.3;
                      font.setFamily(kit->iconFontAvailable() ? kit->iconFontFamily() : theme->fontFamily());
                      font.setPixelSize(kit->iconFontAvailable() ? int(iconSize) : qRound(iconSize * 0.75));
                      font.setWeight(kit->iconFontAvailable() ? QFont::Normal : QFont::Bold);
                      drawCentred(p, circle, font, kit->icon(u"person"_s));
                  } else if (initials) {
                      QFont font = QGuiApplication::font();
                      font.setFamily(theme->fontFamily());
                      font.setPixelSize(std::max(1, int(radius * 0.7)));
                      font.setWeight(QFont::DemiBold);
                      drawCentred(p, circle, font, kit->avatarInitials(a.name));
                  }
              });
    }
}

// The people's cluster as an item of its own while the task has several people (the pictures lie in it).
void TaskTileCard::setCluster(const QRectF &rect)
{
    if (rect.isEmpty()) {
        // The pictures are QObject children of the card and only lie in the cluster, so they
        // survive this without a parent item. syncPictures has to run afterwards to give them
        // their new host.
        delete m_cluster.data();
        return;
    }
    if (!m_cluster) {
        m_cluster = new QQuickItem(this);
        m_cluster->setObjectName(u"assigneeCluster"_s);
    }
    m_cluster->setPosition(rect.topLeft());
    m_cluster->setSize(rect.size());
}

// A picture item over each disc whose person has a picture, a child of `host`; none for the others.
void TaskTileCard::syncPictures(const std::vector<Avatar> &avatars, qreal radius, QQuickItem *host)
{
    size_t wanted = 0;
    // This finds the index after the last person with a URL: for picture, none, picture, none it
    // is 3. The slot between stays, empty, so that indexes keep matching the avatars.
    for (const Avatar &a : avatars)
        wanted = a.url.isEmpty() ? wanted : std::max(wanted, size_t(&a - avatars.data()) + 1);
    while (m_pictures.size() > wanted) {
        delete m_pictures.back().data();
        m_pictures.pop_back();
    }
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    for (size_t i = 0; i < wanted; ++i) {
        if (i >= m_pictures.size())
            m_pictures.emplace_back();
        const Avatar &a = avatars[i];
        if (a.url.isEmpty()) {
            delete m_pictures[i].data();
            continue;
        }
        CircleImage *picture = m_pictures[i];
        if (!picture) {
            picture = new CircleImage(this);
            // An item made in C++ has no QML context of its own, and takes the card's to be able
            // to reach the engine.
            QQmlEngine::setContextForObject(picture, qmlContext(this));
            // The disc beneath depends on the status: a failed picture has to bring out the
            // initials.
            connect(picture, &CircleImage::statusChanged, this, [this] { redraw(); });
            m_pictures[i] = picture;
        }
        picture->setParentItem(host);
        picture->setPosition(a.disc.topLeft() - host->position());
        picture->setSize(a.disc.size());
        picture->setDecodeWidth(WidgetsKit::instance()->avatarDecodeWidth(dpr, radius));
        picture->setSource(WidgetsKit::instance()->loadableImageUrl(a.url));
    }
}

void TaskTileCard::updatePolish()
{
    // The list is emptied and marked stale before the size test, so a card shrunk to nothing also
    // drops its old patches. From here on the order of the calls is the painting order, later ones
    // on top.
    m_patches.clear();
    m_nodesStale = true;
    update();
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;
    const AppTheme *theme = AppTheme::instance();
    const TaskColors &colors = TaskColors::palette();
    const bool dark = theme->dark();
    const bool overdue = m_view.overdue;
    const QRectF card(0, kCardInset, w, h - 2 * kCardInset);
    const qreal inner = w - 2 * kSide;

    if (overdue || !dark) {
        // The halo reaches 3 px beyond an overdue card and 1 px beyond others, within the 5 px
        // inset. It lies under the whole card, so the translucent fill of the dark theme lets it
        // through.
        const qreal m = overdue ? 3 : 1;
        placeBox(card.adjusted(-m, -m, m, m), kCardRadius + 3,
                 overdue ? theme->alpha(colors.danger(), 0.18) : theme->alpha(AppTokens::shadowInk(), 0.04), 0, Qt::transparent);
    }
    const QColor fill = m_selected ? (dark ? theme->alpha(colors.accent(), 0.16) : colors.selectedLight())
                                   : (dark ? theme->alpha(theme->surfaceContainerHigh(), 0.4) : theme->surface());
    // Overdue wins over selected for the border, but the fill still shows the selection, so a row
    // that is both shows both.
    const QColor border = overdue ? colors.danger()
        : m_selected             ? colors.accent()
                                 : (dark ? theme->alpha(theme->outlineVariant(), 0.4) : colors.tileBorderLight());
    placeBox(card, kCardRadius, fill, overdue || m_selected ? 1.5 : 1, border);
    // The tint lies over the card and under its content, so texts and icons keep their colours. A
    // press wins over hover.
    if (m_pressed || m_hovered)
        placeBox(card, kCardRadius, theme->alpha(theme->textPrimary(), m_pressed ? 0.06 : 0.03), 0, Qt::transparent);

    // The title row: the priority dot, and the badge at its end.
    const QColor dot = colors.priority(m_view.priority);
    place(u"dot:"_s + colorKey(dot), QRectF(kSide, kTop + centred(22, 8), 8, 8), QSize(8, 8), [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QRectF(0, 0, 8, 8));
    });
    if (m_badgeWidth > 0) {
        const TextRole role = theme->bodyMedium();
        const QFont font = roleFont(role, QFont::Bold, theme->scaled(11));
        const qreal lineHeight = std::round(role.lineHeightPx());
        const QRectF pill(kSide + inner - m_badgeWidth, kTop + 1, m_badgeWidth, 20);
        placeBox(pill, 10, colors.unreadBadge(), 0, Qt::transparent);
        // The text is measured again because m_badgeWidth includes the rounding, the padding and
        // the minimum width.
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_view.badgeText);
        placeText(m_view.badgeText, font, Qt::white,
                  QPointF(pill.x() + centred(pill.width(), textWidth), pill.y() + centred(pill.height(), lineHeight)), lineHeight);
    }
    if (m_view.hasComment)
        placeIcon(u"forum"_s, 15, m_view.unreadLine ? colors.accent() : theme->onSurfaceVariant(),
                  QPointF(kSide, kSecondTop + 2)); // 15 px in the 20 px line: the half pixel goes below

    // The people, the subtask count and the due.
    const TextRole small = theme->bodySmall();
    const qreal smallLine = std::round(small.lineHeightPx());
    std::vector<Avatar> avatars;
    if (m_view.peopleCount == 1) {
        const qreal r = m_wide ? 13 : 9;
        // With r = 9 and a text line of 16 px the row is 18 high and starts at 70 + 6 = 76. The
        // taller of disc and line sets the row, and the other is centred in it.
        const qreal row = std::max(2 * r, smallLine);
        const qreal top = kThirdTop + centred(kThirdHeight, row);
        avatars.push_back({QRectF(kSide, top + centred(row, 2 * r), 2 * r, 2 * r), m_view.personName, m_view.personAvatarUrl});
        placeAvatars(avatars, r, false);
        setCluster(QRectF());
        syncPictures(avatars, r, this);
    } else if (m_view.peopleCount > 1) {
        const qreal r = m_wide ? 14 : 11;
        const qreal row = std::max(2 * r, m_view.clusterExtra.isEmpty() ? 0 : smallLine);
        const qreal top = kThirdTop + centred(kThirdHeight, row);
        const qreal discTop = top + centred(row, 2 * r);
        for (qsizetype i = 0; i < m_view.clusterPeople.size(); ++i) {
            const QVariantMap person = m_view.clusterPeople.at(i).toMap();
            // Half a pixel in: each ring starts 1.5 px before its place and centres its disc on whole pixels.
            avatars.push_back({QRectF(kSide + assigneeClusterOffset(int(i), r) + 0.5, discTop + 0.5, 2 * r, 2 * r),
                               person.value(u"name"_s).toString(), person.value(u"avatarUrl"_s).toString()});
        }
        placeAvatars(avatars, r, true);
        const qreal discsWidth = assigneeClusterWidth(int(avatars.size()), r);
        qreal clusterWidth = discsWidth;
        if (!m_view.clusterExtra.isEmpty()) {
            const QFont font = roleFont(small, QFont::Bold);
            placeText(m_view.clusterExtra, font, theme->onSurfaceVariant(),
                      QPointF(kSide + discsWidth + 4, top + centred(row, smallLine)), smallLine);
            clusterWidth += 4 + std::ceil(QFontMetricsF(font).horizontalAdvance(m_view.clusterExtra));
        }
        // The cluster must have its place before the next call, which positions the pictures
        // relative to it.
        setCluster(QRectF(kSide, top, clusterWidth, row));
        syncPictures(avatars, r, m_cluster);
    } else {
        setCluster(QRectF());
        // An empty list removes the pictures left from a record that had people.
        syncPictures(avatars, 0, this);
    }

    const bool hasDue = m_view.dueKind != TaskTileView::NoDue;
    const qreal dueWidth = m_wide ? 104 : 92;
    const QColor dueTone = m_view.dueKind == TaskTileView::Overdue ? colors.danger()
        : m_view.dueKind == TaskTileView::Today                   ? colors.accent()
                                                                  : theme->onSurfaceVariant();
    const qreal trailingRow = std::max<qreal>(14, smallLine);
    const qreal trailingTop = kThirdTop + centred(kThirdHeight, trailingRow);
    if (hasDue)
        placeIcon(u"calendar"_s, 14, dueTone, QPointF(kSide + inner - dueWidth, trailingTop + centred(trailingRow, 14)));
    if (!m_view.checklistText.isEmpty()) {
        const QFont font = roleFont(small);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_view.checklistText);
        // The count is set from the right. In a narrow card 360 px wide with a due and a text of
        // 20 px, x is 14 + 332 - 102 - 37 = 207, the text runs from 224 to 244, and the due's icon
        // follows at 254 after the gap of 10.
        const qreal x = kSide + inner - (hasDue ? dueWidth + 10 : 0) - (14 + 3 + textWidth);
        placeIcon(u"clipboard-list"_s, 14, theme->onSurfaceVariant(), QPointF(x, trailingTop + centred(trailingRow, 14)));
        placeText(m_view.checklistText, font, theme->onSurfaceVariant(), QPointF(x + 17, trailingTop + centred(trailingRow, smallLine)),
                  smallLine);
    }

    // The focus ring comes last so that nothing covers it, and its transparent fill leaves the
    // card visible.
    if (hasActiveFocus())
        placeBox(card.adjusted(-2, -2, 2, 2), kCardRadius + 2, Qt::transparent, 2, theme->brand());
}

QSGNode *TaskTileCard::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // An update without a new patch list keeps the nodes as they are. Reading m_patches here is
    // possible because Qt Quick blocks the GUI thread during this call.
    if (old && !m_nodesStale)
        return old;
    m_nodesStale = false;
    // A reused row keeps its nodes, each given its new picture.
    auto *root = old ? static_cast<PaintedPatchNodes *>(old) : new PaintedPatchNodes;
    root->sync(window(), m_patches);
    return root;
}

void TaskTileCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT tapped();
        return;
    default:
        // Other keys go to the base class, which leaves them unaccepted, so a parent item can
        // still use them.
        QQuickItem::keyPressEvent(event);
    }
}

void TaskTileCard::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes the card the mouse grabber; otherwise the release would not arrive
    // here.
    event->accept();
    setPressed(true);
}

void TaskTileCard::mouseReleaseEvent(QMouseEvent *event)
{
    // This is worked out before setPressed clears the state it reads. A release outside the card,
    // or after the grab was lost, is no tap.
    const bool click = m_pressed && contains(event->position());
    setPressed(false);
    if (click)
        Q_EMIT tapped();
}

void TaskTileCard::mouseUngrabEvent()
{
    // A surrounding list that starts to scroll can take the grab, and no release follows then.
    // Clearing the state here ends the press without a tap.
    setPressed(false);
}

void TaskTileCard::hoverEnterEvent(QHoverEvent *event)
{
    QQuickItem::hoverEnterEvent(event);
    setHovered(true);
}

void TaskTileCard::hoverLeaveEvent(QHoverEvent *event)
{
    QQuickItem::hoverLeaveEvent(event);
    setHovered(false);
}

} // namespace kv
