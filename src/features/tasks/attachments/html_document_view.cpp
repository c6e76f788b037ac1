/*
 * Shows a laid-out HTML document, with selection, copying and links, while building and freeing
 * documents on pool threads. A change of page, font or width goes through requestLayout() to
 * startLayout(), whose worker result comes back to adopt() on the item's thread and becomes m_doc.
 * Painting and hit tests both shift by m_documentY, which ties item coordinates to document ones.
 * The selection is a pair of character positions, m_anchor and m_position, which mouse and keys
 * change through select(). A replaced document leaves through retire().
 */
#include "features/tasks/attachments/html_document_view.h"

#include "features/tasks/attachments/html_view_text.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

namespace {

// The copied selection: its plain text and its HTML are only written out when a program pastes them.
class SelectionMimeData : public QMimeData
{
public:
    // The fragment holds its own copy of the selected content, so a paste still works after the
    // view has dropped the document.
    explicit SelectionMimeData(const QTextDocumentFragment &fragment) : m_fragment(fragment) {}

    QStringList formats() const override { return {u"text/plain"_s, u"text/html"_s}; }
    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType == u"text/plain")
            return m_fragment.toPlainText();
        if (mimeType == u"text/html")
            return m_fragment.toHtml();
        return {};
    }

private:
    QTextDocumentFragment m_fragment;
};

// Pairs a selection shortcut with the cursor move that carries it out.
struct KeySelection
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation move;
};

// Tried in order by keyPressEvent(), where the first match wins. The key bindings themselves come
// from the platform.
constexpr KeySelection kKeySelections[] = {
    {QKeySequence::SelectNextChar, QTextCursor::NextCharacter},
    {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter},
    {QKeySequence::SelectNextWord, QTextCursor::NextWord},
    {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
    {QKeySequence::SelectNextLine, QTextCursor::Down},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End},
};

} // namespace

HtmlDocumentView::HtmlDocumentView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setFlag(ItemAcceptsInputMethod, false);
    setActiveFocusOnTab(true);
    setCursor(QCursor(Qt::IBeamCursor));
}

HtmlDocumentView::~HtmlDocumentView()
{
    // A layout still running needs no wait here: its job holds only copies of its inputs, and the
    // watcher is a child of this item, so its finished handler goes with it.
    retire(std::exchange(m_doc, {}));
}

void HtmlDocumentView::setHtml(const QString &v)
{
    // Members are reset before any signal goes out, so a handler that reads back sees the new page
    // with no document, height 0 and an empty selection.
    if (v == m_html)
        return;
    m_html = v;
    // Another page: its lines are not the old page's, nor is its selection.
    retire(std::exchange(m_doc, {}));
    m_docHtml.clear();
    m_anchor = m_position = 0;
    m_ready = false;
    Q_EMIT htmlChanged();
    Q_EMIT documentChanged();
    Q_EMIT selectionChanged();
    setHoveredLink({});
    update();
    requestLayout();
}

void HtmlDocumentView::setFont(const QFont &v)
{
    if (v == m_font)
        return;
    m_font = v;
    Q_EMIT styleChanged();
    // The old document stays in place and drawn until the new layout arrives, unlike after a
    // change of page.
    requestLayout();
}

void HtmlDocumentView::setColor(const QColor &v)
{
    if (v == m_color)
        return;
    // Colours are applied at paint time, so a repaint is enough and the layout is kept.
    m_color = v;
    Q_EMIT styleChanged();
    update();
}

void HtmlDocumentView::setSelectionColor(const QColor &v)
{
    if (v == m_selectionColor)
        return;
    m_selectionColor = v;
    Q_EMIT styleChanged();
    update();
}

void HtmlDocumentView::setSelectedTextColor(const QColor &v)
{
    if (v == m_selectedTextColor)
        return;
    m_selectedTextColor = v;
    Q_EMIT styleChanged();
    update();
}

void HtmlDocumentView::setDocumentY(qreal v)
{
    if (qFuzzyCompare(v, m_documentY))
        return;
    m_documentY = v;
    Q_EMIT documentYChanged();
    update();
}

qreal HtmlDocumentView::documentHeight() const
{
    return m_doc ? m_doc->size().height() : 0;
}

QString HtmlDocumentView::selectedText() const
{
    if (!m_doc || m_anchor == m_position)
        return {};
    // The first setPosition moves both ends of the cursor and the second only its position, so a
    // selection made backwards works as well.
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(m_anchor);
    cursor.setPosition(m_position, QTextCursor::KeepAnchor);
    return cursor.selection().toPlainText();
}

void HtmlDocumentView::selectAll()
{
    // The count includes the closing paragraph separator, and the last cursor position is one
    // less: "abc" counts 4 and selects 0 to 3.
    if (m_doc)
        select(0, m_doc->characterCount() - 1);
}

void HtmlDocumentView::copy()
{
    if (!m_doc || m_anchor == m_position)
        return;
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(m_anchor);
    cursor.setPosition(m_position, QTextCursor::KeepAnchor);
    // The clipboard takes ownership of the new object.
    QGuiApplication::clipboard()->setMimeData(new SelectionMimeData(cursor.selection()));
}

void HtmlDocumentView::paint(QPainter *painter)
{
    if (!m_doc)
        return;
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, m_documentY, width(), height());
    context.palette.setColor(QPalette::Text, m_color);
    if (m_anchor != m_position) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_doc.get());
        selection.cursor.setPosition(m_anchor);
        selection.cursor.setPosition(m_position, QTextCursor::KeepAnchor);
        selection.format.setBackground(m_selectionColor);
        selection.format.setForeground(m_selectedTextColor);
        context.selections.append(selection);
    }
    painter->translate(0, -m_documentY);
    // Only the blocks that meet the clip are drawn (the layout finds the first by its y).
    m_doc->documentLayout()->draw(painter, context);
}

void HtmlDocumentView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Line breaks depend on the width alone; a new height only shows more or less of the same
    // layout.
    if (newGeometry.width() != oldGeometry.width())
        requestLayout();
}

void HtmlDocumentView::componentComplete()
{
    // The base call comes first, since requestLayout() refuses until the item counts as complete.
    QQuickPaintedItem::componentComplete();
    requestLayout();
}

// Once the bindings of this turn have settled: a page, a font and a width set together give one layout.
void HtmlDocumentView::requestLayout()
{
    if (m_layoutQueued || !isComponentComplete())
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(this, &HtmlDocumentView::startLayout, Qt::QueuedConnection);
}

void HtmlDocumentView::startLayout()
{
    // Cleared before any return, or later requests would be taken for already queued and dropped.
    m_layoutQueued = false;
    // One layout at a time; the one running starts the next when its inputs have changed meanwhile.
    if (m_layoutRunning)
        return;
    // Nothing is lost without a width: geometryChange() asks again once there is one.
    const qreal w = width();
    if (w <= 0)
        return;
    const QString font = m_font.toString();
    // This also ends the chain, as the finished handler calls startLayout() after each layout.
    if (m_ready && m_docHtml == m_html && m_docWidth == w && m_docFont == font)
        return;
    m_layoutRunning = true;
    const QString html = m_html;
    using Watcher = QFutureWatcher<std::shared_ptr<QTextDocument>>;
    auto *watcher = new Watcher(this);
    // Connected before setFuture(), so that a quick job cannot finish unheard. The captured inputs
    // say what the result was made from, as the members may have changed by then; the running flag
    // is cleared before startLayout(), which would otherwise return at once.
    connect(watcher, &Watcher::finished, this, [this, watcher, html, font, w] {
        watcher->deleteLater();
        m_layoutRunning = false;
        adopt(watcher->future().takeResult(), html, font, w);
        startLayout();
    });
    // The job captures values and not the item. The font travels as its string, the same one that
    // is compared later.
    watcher->setFuture(QtConcurrent::run([html, font, w] {
        QFont f;
        f.fromString(font);
        return htmlViewDocument(html, f, w);
    }));
}

void HtmlDocumentView::adopt(std::shared_ptr<QTextDocument> doc, const QString &html, const QString &font, qreal width)
{
    // Only a result for another page is dropped. One with an outdated font or width is still
    // shown: laid out at 800 while the item is now 600 wide, it stays until the follow-up layout
    // at 600 replaces it.
    if (!doc || html != m_html) {
        retire(std::move(doc));
        return;
    }
    // It comes with no thread: pulled into this one before anything here touches it.
    doc->moveToThread(thread());
    retire(std::exchange(m_doc, std::move(doc)));
    m_docHtml = html;
    m_docFont = font;
    m_docWidth = width;
    // The same page keeps its selection through a new layout, held within the last cursor
    // position.
    const int last = m_doc->characterCount() - 1;
    m_anchor = qBound(0, m_anchor, last);
    m_position = qBound(0, m_position, last);
    // Set before documentChanged, which announces both readiness and height.
    m_ready = true;
    Q_EMIT documentChanged();
    update();
}

// A large document takes a while to free: it is let go of this thread and freed on a worker.
void HtmlDocumentView::retire(std::shared_ptr<QTextDocument> doc)
{
    if (!doc)
        return;
    // An object can only be moved away by the thread it lives in, so this is done here, before the
    // worker gets it. A result that adopt() turned down has no thread yet.
    if (doc->thread())
        doc->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([doc = std::move(doc)]() mutable { doc.reset(); });
}

QPointF HtmlDocumentView::toDocument(const QPointF &itemPoint) const
{
    return itemPoint + QPointF(0, m_documentY);
}

int HtmlDocumentView::positionAt(const QPointF &itemPoint) const
{
    if (!m_doc)
        return 0;
    // A fuzzy hit gives the nearest position; a miss gives -1, which becomes 0.
    return qMax(0, m_doc->documentLayout()->hitTest(toDocument(itemPoint), Qt::FuzzyHit));
}

QString HtmlDocumentView::linkAt(const QPointF &itemPoint) const
{
    return m_doc ? m_doc->documentLayout()->anchorAt(toDocument(itemPoint)) : QString();
}

void HtmlDocumentView::select(int anchor, int position)
{
    if (anchor == m_anchor && position == m_position)
        return;
    m_anchor = anchor;
    m_position = position;
    Q_EMIT selectionChanged();
    update();
}

void HtmlDocumentView::setHoveredLink(const QString &link)
{
    if (link == m_hoveredLink)
        return;
    m_hoveredLink = link;
    setCursor(QCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor));
    Q_EMIT hoveredLinkChanged();
}

void HtmlDocumentView::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    // The scroll view does not take over a drag that selects.
    setKeepMouseGrab(true);
    const int at = positionAt(event->position());
    // With Shift the anchor stays: anchor 5 and a click at 12 select 5 to 12. Without it both ends
    // land on 12, which clears the selection.
    select(event->modifiers() & Qt::ShiftModifier ? m_anchor : at, at);
    m_pressedLink = linkAt(event->position());
    m_dragged = false;
    event->accept();
}

void HtmlDocumentView::mouseMoveEvent(QMouseEvent *event)
{
    const int at = positionAt(event->position());
    // A drag is counted in characters, not pixels, so a small tremble within one position is still
    // a tap. Once set, the flag holds until the next press.
    if (at != m_position)
        m_dragged = true;
    select(m_anchor, at);
    event->accept();
}

void HtmlDocumentView::mouseReleaseEvent(QMouseEvent *event)
{
    setKeepMouseGrab(false);
    if (m_dragged)
        select(m_anchor, positionAt(event->position()));
    // Press and release must be on the same link address, so sliding off a link cancels it.
    if (!m_dragged && !m_pressedLink.isEmpty() && linkAt(event->position()) == m_pressedLink)
        Q_EMIT linkActivated(m_pressedLink);
    m_pressedLink.clear();
    event->accept();
}

void HtmlDocumentView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_doc)
        return;
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    select(cursor.anchor(), cursor.position());
    // The release that ends the double-click must not open the link under the selected word.
    m_pressedLink.clear();
    event->accept();
}

void HtmlDocumentView::hoverMoveEvent(QHoverEvent *event)
{
    setHoveredLink(linkAt(event->position()));
}

void HtmlDocumentView::hoverLeaveEvent(QHoverEvent *)
{
    setHoveredLink({});
}

void HtmlDocumentView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        // Returning without ignore() keeps the event accepted, so it goes no further.
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (m_doc) {
        for (const KeySelection &k : kKeySelections) {
            if (event->matches(k.key)) {
                QTextCursor cursor(m_doc.get());
                cursor.setPosition(m_anchor);
                cursor.setPosition(m_position, QTextCursor::KeepAnchor);
                // Only the position moves: with 5 to 8 selected, selecting the previous character
                // gives 5 to 7.
                cursor.movePosition(k.move, QTextCursor::KeepAnchor);
                select(cursor.anchor(), cursor.position());
                return;
            }
        }
    }
    // Other keys are passed on to the parent items.
    event->ignore();
}

} // namespace kv::tasks
