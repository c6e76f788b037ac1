#include "app_calendar/month_day_cell.h"

#include "app_calendar/calendar_kit.h"
#include "app_calendar/calendar_logic.h"
#include "app_theme.h"
#include "widgets/drawing_node.h"

#include <QFontMetricsF>
#include <QImage>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQuickWindow>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace kv {

using namespace calendar;

namespace {

// The full grid's chips: the first 34 px from the top, one every 26 px, each 22 high (AppMonthGrid's
// `chipTop` and `chipPitch`, which place its taps).
constexpr qreal kChipTop = 34;
constexpr qreal kChipPitch = 26;
constexpr qreal kChipHeight = 22;

QColor faded(const QColor &color, qreal opacity)
{
    return AppTheme::instance()->alpha(color, opacity);
}

// A font of the cells, with what the cells ask of it again and again: its metrics, the width of its
// short texts (day numbers, "+2 nữa"), and numbers that stand for it in the pictures' keys.
struct CellFont
{
    QFont font;
    QFontMetricsF metrics;
    quint32 id = 0;
    quint32 generation = 0;
    QHash<QString, qreal> advances;

    qreal advance(const QString &text)
    {
        if (const auto it = advances.constFind(text); it != advances.cend())
            return *it;
        if (advances.size() > 512) // labels vary without end: start again rather than grow
            advances.clear();
        return *advances.insert(text, metrics.horizontalAdvance(text));
    }
    qreal height() const { return std::ceil(metrics.height()); }
};

// A font of the theme's family at a size of the design (scaled by the text scale). A QML text's
// pixel size is a whole number: rounded, as it is there. The fonts are kept while the theme's family
// and the application's font stay as they are (and never freed: a font outliving the application
// would touch Qt's font cache after it is gone).
CellFont &cellFont(qreal designPx, QFont::Weight weight, bool struck = false)
{
    struct Fonts
    {
        QFont base;
        QString family;
        quint32 generation = 0;
        std::vector<std::unique_ptr<CellFont>> all;
    };
    static auto *fonts = new Fonts;
    const AppTheme *theme = AppTheme::instance();
    const QFont base = QGuiApplication::font();
    const QString family = theme->fontFamily();
    if (base != fonts->base || family != fonts->family) {
        fonts->base = base;
        fonts->family = family;
        ++fonts->generation;
        fonts->all.clear();
    }
    const int px = std::max(1, qRound(theme->scaled(designPx)));
    const quint32 id = quint32(px) << 12 | quint32(weight) << 1 | (struck ? 1u : 0u);
    for (const auto &f : fonts->all)
        if (f->id == id)
            return *f;
    QFont f = base;
    f.setFamily(family);
    f.setPixelSize(px);
    f.setWeight(weight);
    f.setStrikeOut(struck);
    return *fonts->all.emplace_back(new CellFont{f, QFontMetricsF(f), id, fonts->generation, {}});
}

// The line height of the theme's body text, which the kit's texts (AppText) keep whatever their size.
qreal appTextLineHeight()
{
    return std::round(AppTheme::instance()->bodyMedium().lineHeightPx());
}

// A line of text whose box starts at `topLeft` (the box's top is the line's top), its baseline on a
// whole pixel as Qt Quick's texts have it.
void drawLine(QPainter &p, const QFont &font, const QColor &color, QPointF topLeft, const QString &text)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(topLeft.x(), std::floor(topLeft.y() + QFontMetricsF(font).ascent())), text);
}

// What a picture of a day is (a chip or a number), in its colours and font: the start of its key.
enum class DayPicture : quint32 { Number = 1, Chip = 2, Line = 3, Dots = 4 };
PictureKey dayPictureKey(QStringView kind, DayPicture what, const QColor &color, const QColor &fill, const CellFont &font)
{
    PictureKey key(kind);
    key.add(quint32(what)).add(color).add(fill).add(font.id).add(font.generation);
    return key;
}

// What a mark's chip looks like, as the key of its shared picture: the same label, colours, font and
// size draw the same chip on any day. Shaping a label costs more than its picture (an emoji's glyph
// is decoded again on every shaping), so months leafed through reuse their chips.
QString chipKey(QStringView kind, const QString &label, const QColor &color, const CellFont &font, const QRectF &rect,
                const QColor &fill)
{
    const QSize size = rect.toAlignedRect().size();
    PictureKey key = dayPictureKey(kind, DayPicture::Chip, color, fill, font);
    return key.add(quint32(size.width())).add(quint32(size.height())).add(label).key();
}

// What a day's number looks like, as the key of its shared picture: its text, colours and font, its
// box, and where the shape behind it (filled with `fill`, if valid) and the text lie in the box.
// Months leafed through draw the same numbers again.
QString numberKey(QStringView kind, const QString &text, const QColor &color, const QColor &fill, const CellFont &font,
                  const QRectF &box, const QRectF &shape, QPointF textAt)
{
    const QRectF shapeIn = shape.translated(-box.topLeft());
    PictureKey key = dayPictureKey(kind, DayPicture::Number, color, fill, font);
    key.add(box.width()).add(box.height()).add(shapeIn.x()).add(shapeIn.y()).add(shapeIn.width()).add(shapeIn.height());
    return key.add(textAt.x() - box.x()).add(textAt.y() - box.y()).add(text).key();
}

// A line of text alone ("+2", "+3 nữa"), as the key of its shared picture.
QString lineKey(QStringView kind, const QString &text, const QColor &color, const CellFont &font)
{
    return dayPictureKey(kind, DayPicture::Line, color, QColor(), font).add(text).key();
}

// Where a centred box starts: whole pixels, as anchors place a centred item.
qreal centred(qreal room, qreal size)
{
    return std::round((room - size) / 2);
}

} // namespace

MonthDayCell::MonthDayCell(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(CalendarKit::instance(), &CalendarKit::paletteChanged, this, [this] {
        reshape();
        redraw();
    });
}

bool MonthDayCell::full() const
{
    return m_variant == MonthGridDays::Full;
}

void MonthDayCell::setVariant(int variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    // A full day's taps are the grid's (it knows which chip was hit).
    setAcceptedMouseButtons(full() ? Qt::NoButton : Qt::LeftButton);
    Q_EMIT variantChanged();
    Q_EMIT textChanged();
    reshape();
    redraw();
}

void MonthDayCell::setDay(const QVariantMap &day)
{
    if (!m_fromGrid && day == m_day)
        return;
    m_fromGrid = false;
    m_day = day;
    showDay(day.value(QStringLiteral("date")).toDateTime(), day.value(QStringLiteral("inMonth")).toBool(),
            day.value(QStringLiteral("isToday")).toBool(), day.value(QStringLiteral("isSelected")).toBool());
}

QVariantMap MonthDayCell::day() const
{
    return m_fromGrid && m_gridDays ? m_gridDays->dayAt(m_dayIndex) : m_day;
}

void MonthDayCell::showDay(const QDateTime &date, bool inMonth, bool today, bool selected)
{
    m_date = date;
    m_inMonth = inMonth;
    m_today = today;
    m_selected = selected;
    setActiveFocusOnTab(m_date.isValid());
    nameForReaders();
    Q_EMIT dayChanged();
    Q_EMIT textChanged();
    readSource();
    redraw();
}

void MonthDayCell::componentComplete()
{
    QQuickItem::componentComplete();
    nameForReaders();
}

void MonthDayCell::nameForReaders()
{
    if (!m_readerName.isValid()) {
        QQmlContext *context = qmlContext(this);
        if (!context)
            return;
        m_readerName = QQmlProperty(this, QStringLiteral("Accessible.name"), context);
        if (!m_readerName.isValid())
            return;
    }
    m_readerName.write(accessibleName());
}

void MonthDayCell::setGridDays(QObject *days)
{
    auto *grid = qobject_cast<MonthGridDays *>(days);
    if (grid == m_gridDays)
        return;
    if (m_gridDays)
        disconnect(m_gridDays, nullptr, this, nullptr);
    m_gridDays = grid;
    if (grid)
        connect(grid, &MonthGridDays::changed, this, &MonthDayCell::readGridDay);
    Q_EMIT gridDaysChanged();
    readGridDay();
}

void MonthDayCell::setDayIndex(int index)
{
    if (index == m_dayIndex)
        return;
    m_dayIndex = index;
    Q_EMIT dayIndexChanged();
    readGridDay();
}

void MonthDayCell::readGridDay()
{
    if (!m_gridDays || m_dayIndex < 0)
        return;
    const std::vector<GridDay> &days = m_gridDays->gridDays();
    const GridDay day = size_t(m_dayIndex) < days.size() ? days[size_t(m_dayIndex)] : GridDay();
    if (m_fromGrid && day == m_gridDay)
        return;
    m_fromGrid = true;
    m_gridDay = day;
    m_day.clear();
    showDay(day.date.isValid() ? calendar::dayStart(day.date) : QDateTime(), day.inMonth, day.today, day.selected);
}

void MonthDayCell::setMarks(const QVariantList &marks)
{
    m_marksIn = marks;
    Q_EMIT marksChanged();
    if (m_markSource)
        return; // the source's marks are shown
    std::vector<Mark> read;
    read.reserve(size_t(marks.size()));
    for (const QVariant &v : marks) {
        const QVariantMap m = v.toMap();
        const QVariant color = m.value(QStringLiteral("color"));
        read.push_back({color.metaType().id() == QMetaType::QColor ? color.value<QColor>() : QColor(color.toString()),
                        m.value(QStringLiteral("label")).toString(), m.value(QStringLiteral("struck")).toBool()});
    }
    showMarks(std::move(read));
}

void MonthDayCell::setMarkSource(QObject *source)
{
    auto *marks = qobject_cast<MonthMarks *>(source);
    if (marks == m_markSource)
        return;
    if (m_markSource)
        disconnect(m_markSource, nullptr, this, nullptr);
    m_markSource = marks;
    if (marks)
        connect(marks, &MonthMarks::marksChanged, this, &MonthDayCell::readSource);
    Q_EMIT markSourceChanged();
    if (marks)
        readSource();
    else
        setMarks(m_marksIn);
}

void MonthDayCell::setLineColor(const QColor &color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    Q_EMIT lineColorChanged();
    redraw();
}

void MonthDayCell::readSource()
{
    if (!m_markSource)
        return;
    const QList<Mark> marks = m_date.isValid() ? m_markSource->marksOn(m_date.date()) : QList<Mark>();
    showMarks(std::vector<Mark>(marks.cbegin(), marks.cend()));
}

void MonthDayCell::showMarks(std::vector<Mark> marks)
{
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    reshape();
    redraw();
}

QString MonthDayCell::text() const
{
    if (m_fromGrid) {
        if (!m_gridDay.date.isValid())
            return QString();
        return full() ? calendar::fullDayLabel(m_gridDay.date) : QString::number(m_gridDay.date.day());
    }
    if (full())
        return m_day.value(QStringLiteral("fullLabel")).toString();
    const QVariant n = m_day.value(QStringLiteral("day"));
    return n.isValid() ? QString::number(n.toInt()) : QString();
}

QString MonthDayCell::accessibleName() const
{
    if (!m_date.isValid())
        return QString();
    // dd/MM/yyyy, put together by hand: a format string is parsed again at each call.
    const QDate d = m_date.date();
    const auto digit = [](int v) { return QChar(char16_t(u'0' + v % 10)); };
    const int y = d.year();
    const QChar out[] = {digit(d.day() / 10), digit(d.day()), u'/', digit(d.month() / 10), digit(d.month()), u'/',
                         digit(y / 1000), digit(y / 100), digit(y / 10), digit(y)};
    return QString(out, 10);
}

void MonthDayCell::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged();
    redraw();
}

// What is shown of the marks, from the cell's height and the number of marks.
void MonthDayCell::reshape()
{
    const int n = int(m_marks.size());
    int dots = 0;
    int texts = 0;
    QString more;
    if (full()) {
        const FullCellChips chips = fullCellChips(height(), n);
        texts = chips.shown;
        more = fullOverflowText(chips.overflow);
    } else {
        const CompactCellLayout l = compactCellLayout(height(), n);
        dots = l.dotCount;
        texts = l.labelCount;
        more = l.moreCount > 0 ? QStringLiteral("+%1").arg(l.moreCount) : QString();
    }
    QStringList shown;
    for (int i = 0; i < texts; ++i)
        shown.append(m_marks[size_t(i)].label);
    if (dots == m_dotCount && shown == m_markTexts && more == m_moreText)
        return;
    m_dotCount = dots;
    m_markTexts = shown;
    m_moreText = more;
    Q_EMIT shapeChanged();
}

void MonthDayCell::redraw()
{
    polish();
}

void MonthDayCell::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        reshape();
        redraw();
    }
}

void MonthDayCell::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        redraw();
}

template <typename Paint>
void MonthDayCell::addPatch(const QRectF &rect, Paint paint, const QString &sharedKey)
{
    const QRect whole = rect.toAlignedRect();
    if (whole.isEmpty())
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const auto draw = [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.translate(-whole.topLeft());
        paint(p);
    };
    if (sharedKey.isEmpty()) {
        m_drawing.patches.push_back({QRectF(whole), paintedImage(whole.size(), dpr, draw)});
        return;
    }
    // Where the patch lies within its whole pixels is part of its picture.
    const QPointF offset = rect.topLeft() - QPointF(whole.topLeft());
    const QString key = PictureKey(sharedKey).add(offset.x()).add(offset.y()).key();
    m_drawing.patches.push_back({QRectF(whole), sharedPaintedImage(key, whole.size(), dpr, draw)});
}

void MonthDayCell::updatePolish()
{
    m_drawing = DayDrawing{size(), QColor(), m_lineColor, {}};
    m_drawing.patches.reserve(4);
    if (m_date.isValid() && width() > 0 && height() > 0) {
        if (full())
            drawFull();
        else
            drawCompact();
    }
    m_nodesStale = true;
    update();
}

// As the kit's compact cell was laid out: a column 4 px narrower than the day, centred (at the top of
// a tall day), of the circle, the dots, the labels and "+N", 2 px apart.
void MonthDayCell::drawCompact()
{
    const Palette &c = CalendarKit::instance()->palette();
    const qreal w = width();
    const qreal h = height();
    const CompactCellLayout l = compactCellLayout(h, int(m_marks.size()));
    const qreal lineHeight = appTextLineHeight();
    const qreal labelHeight = 14;
    const qreal dotSize = 5;

    qreal columnHeight = l.circle;
    if (l.dotCount > 0)
        columnHeight += 2 + dotSize;
    columnHeight += l.labelCount * (2 + labelHeight);
    if (l.moreCount > 0)
        columnHeight += 2 + lineHeight;
    const qreal left = 2;
    const qreal columnWidth = w - 4;
    qreal y = l.tall ? 2 : std::max(0.0, (h - columnHeight) / 2);

    if (m_pressed) {
        const QRectF tint(1, 1, w - 2, h - 2);
        addPatch(tint, [&](QPainter &p) {
            p.setBrush(faded(c.accent, 0.10));
            p.drawRoundedRect(tint, 10, 10);
        });
    }

    const QRectF circle(left + centred(columnWidth, l.circle), y, l.circle, l.circle);
    CellFont &numberFont = cellFont(13.5, m_selected || m_today ? QFont::Bold : QFont::Medium);
    const QString number = text();
    const qreal numberWidth = numberFont.advance(number);
    const QPointF numberAt(circle.x() + centred(l.circle, numberWidth), circle.y() + centred(l.circle, lineHeight));
    const QColor numberColor = m_selected ? QColor(Qt::white) : !m_inMonth ? c.muted : m_today ? c.accent : c.normal;
    const QRectF numberBox = circle.united(QRectF(numberAt, QSizeF(numberWidth, lineHeight)));
    addPatch(numberBox, [&](QPainter &p) {
        if (m_selected) {
            p.setBrush(c.accent);
            p.drawEllipse(circle);
        }
        drawLine(p, numberFont.font, numberColor, numberAt, number);
    }, numberKey(u"compact", number, numberColor, m_selected ? c.accent : QColor(), numberFont, numberBox,
                 circle, numberAt));
    y += l.circle;

    if (l.dotCount > 0) {
        y += 2;
        const qreal rowWidth = l.dotCount * dotSize + (l.dotCount - 1) * 3;
        const QRectF row(left + centred(columnWidth, rowWidth), y, rowWidth, dotSize);
        PictureKey dots(u"compact");
        dots.add(quint32(DayPicture::Dots)).add(quint32(l.dotCount));
        for (int i = 0; i < l.dotCount; ++i)
            dots.add(m_marks[size_t(i)].color);
        addPatch(row, [&](QPainter &p) {
            for (int i = 0; i < l.dotCount; ++i) {
                p.setBrush(m_marks[size_t(i)].color);
                p.drawEllipse(QRectF(row.x() + i * (dotSize + 3), row.y(), dotSize, dotSize));
            }
        }, dots.key());
        y += dotSize;
    }

    for (int i = 0; i < l.labelCount; ++i) {
        y += 2;
        const Mark &m = m_marks[size_t(i)];
        const QRectF box(left, y, columnWidth, labelHeight);
        const CellFont &font = cellFont(10, QFont::DemiBold, m.struck);
        addPatch(box, [&](QPainter &p) {
            p.setBrush(faded(m.color, 0.16));
            p.drawRoundedRect(box, 4, 4);
            const qreal room = box.width() - 4;
            const QString shown = font.metrics.elidedText(m.label, Qt::ElideRight, room);
            p.setClipRect(box);
            drawLine(p, font.font, m.color, QPointF(box.x() + 2, box.y() + (labelHeight - font.height()) / 2), shown);
        }, chipKey(u"compact", m.label, m.color, font, box, faded(m.color, 0.16)));
        y += labelHeight;
    }

    if (l.moreCount > 0) {
        y += 2;
        CellFont &font = cellFont(10, QFont::Bold);
        const qreal moreWidth = font.advance(m_moreText);
        const QPointF at(left + centred(columnWidth, moreWidth), y);
        addPatch(QRectF(at, QSizeF(moreWidth, lineHeight)),
                 [&](QPainter &p) { drawLine(p, font.font, c.secondary, at, m_moreText); },
                 lineKey(u"compact", m_moreText, c.secondary, font));
    }
}

// As the kit's full cell was laid out: the number in a pill at (6, 6), 24 high; the chips 6 px in
// from the sides; the overflow line under the last chip.
void MonthDayCell::drawFull()
{
    const Palette &c = CalendarKit::instance()->palette();
    const qreal w = width();
    if (m_selected)
        m_drawing.fill = faded(c.accent, 0.08);
    else if (!m_inMonth)
        m_drawing.fill = c.fill;

    CellFont &numberFont = cellFont(15, m_today ? QFont::ExtraBold : QFont::Bold);
    const QString label = text();
    const qreal labelWidth = numberFont.advance(label);
    const qreal labelHeight = numberFont.height();
    const QRectF pill(6, 6, labelWidth + (m_today ? 14 : 0), 24);
    const QPointF labelAt(pill.x() + centred(pill.width(), labelWidth), pill.y() + centred(pill.height(), labelHeight));
    const QRectF labelBox = pill.united(QRectF(labelAt, QSizeF(labelWidth, labelHeight)));
    const QColor labelColor = m_today ? QColor(Qt::white) : m_inMonth ? c.normal : c.muted;
    addPatch(labelBox, [&](QPainter &p) {
        if (m_today) {
            p.setBrush(c.accent);
            p.drawRoundedRect(pill, 12, 12);
        }
        drawLine(p, numberFont.font, labelColor, labelAt, label);
    }, numberKey(u"full", label, labelColor, m_today ? c.accent : QColor(), numberFont, labelBox,
                 pill, labelAt));

    const int shown = int(m_markTexts.size());
    for (int i = 0; i < shown; ++i) {
        const Mark &m = m_marks[size_t(i)];
        const QRectF chip(6, kChipTop + i * kChipPitch, w - 12, kChipHeight);
        const CellFont &font = cellFont(12.5, QFont::DemiBold, m.struck);
        addPatch(chip, [&](QPainter &p) {
            p.setBrush(faded(m.color, 0.16));
            p.drawRoundedRect(chip, 4, 4);
            p.setBrush(m.color);
            p.drawEllipse(QRectF(chip.x() + 6, chip.y() + 8, 6, 6));
            const QRectF line(chip.x() + 17, chip.y(), chip.width() - 21, chip.height());
            const QString text = font.metrics.elidedText(m.label, Qt::ElideRight, line.width());
            p.setClipRect(line);
            drawLine(p, font.font, m.color, QPointF(line.x(), line.y() + (line.height() - font.height()) / 2), text);
        }, chipKey(u"full", m.label, m.color, font, chip, faded(m.color, 0.16)));
    }
    if (!m_moreText.isEmpty()) {
        CellFont &font = cellFont(12, QFont::Bold);
        const QPointF at(6, kChipTop + shown * kChipPitch);
        const QSizeF size(font.advance(m_moreText), font.height());
        addPatch(QRectF(at, size), [&](QPainter &p) { drawLine(p, font.font, c.secondary, at, m_moreText); },
                 lineKey(u"full", m_moreText, c.secondary, font));
    }
}

QSGNode *MonthDayCell::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (old && !m_nodesStale)
        return old;
    m_nodesStale = false;
    // The node holds the drawing (the pictures' pixels are shared) until the next one.
    return syncDrawingNode(window(), old, std::exchange(m_drawing, DayDrawing()));
}

void MonthDayCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT activated();
        return;
    default:
        QQuickItem::keyPressEvent(event);
    }
}

void MonthDayCell::mousePressEvent(QMouseEvent *event)
{
    if (!m_date.isValid()) {
        event->ignore();
        return;
    }
    event->accept();
    setPressed(true);
}

void MonthDayCell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && contains(event->position());
    setPressed(false);
    if (click)
        Q_EMIT activated();
}

void MonthDayCell::mouseUngrabEvent()
{
    setPressed(false);
}

} // namespace kv
