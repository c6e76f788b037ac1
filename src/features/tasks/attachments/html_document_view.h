#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

class QTextDocument;

namespace kv::tasks {

// The HTML viewer's text (a page as htmlViewText made it) drawn in a window-high strip of a scroll view:
// the document is built and laid out on a worker at the item's width, so the window's thread only draws
// the lines in sight, however long the page. The item stays in the scroll view's viewport (its `y` follows
// the view's `contentY`) and `documentY` says which part of the document is at its top; `documentHeight`
// sizes the view's content.
//
// Read-only, with selection by mouse (drag, double-click for a word) and keyboard (Shift with the arrow,
// Home/End and page keys, select-all) and copy; a tap on a link without a drag gives `linkActivated`.
// A new width lays the page out again on a worker while the old lines stay drawn.
class HtmlDocumentView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY styleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY styleChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor NOTIFY styleChanged)
    Q_PROPERTY(qreal documentY READ documentY WRITE setDocumentY NOTIFY documentYChanged)
    Q_PROPERTY(qreal documentHeight READ documentHeight NOTIFY documentChanged)
    // Whether the current `html` has been laid out once (until then the page shows its loading state).
    Q_PROPERTY(bool ready READ isReady NOTIFY documentChanged)
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    explicit HtmlDocumentView(QQuickItem *parent = nullptr);
    ~HtmlDocumentView() override;

    QString html() const { return m_html; }
    void setHtml(const QString &v);
    QFont font() const { return m_font; }
    void setFont(const QFont &v);
    QColor color() const { return m_color; }
    void setColor(const QColor &v);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &v);
    QColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const QColor &v);
    qreal documentY() const { return m_documentY; }
    void setDocumentY(qreal v);
    qreal documentHeight() const;
    bool isReady() const { return m_ready; }
    QString hoveredLink() const { return m_hoveredLink; }
    QString selectedText() const;

    Q_INVOKABLE void selectAll();
    // Puts the selection on the clipboard as plain text and as HTML.
    Q_INVOKABLE void copy();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void htmlChanged();
    void styleChanged();
    void documentYChanged();
    void documentChanged();
    void hoveredLinkChanged();
    void selectionChanged();
    void linkActivated(const QString &link);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void requestLayout();
    void startLayout();
    void adopt(std::shared_ptr<QTextDocument> doc, const QString &html, const QString &font, qreal width);
    void retire(std::shared_ptr<QTextDocument> doc);
    QPointF toDocument(const QPointF &itemPoint) const;
    int positionAt(const QPointF &itemPoint) const;
    QString linkAt(const QPointF &itemPoint) const;
    void select(int anchor, int position);
    void setHoveredLink(const QString &link);

    QString m_html;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_selectionColor = QColor(0, 120, 215, 77);
    QColor m_selectedTextColor = Qt::black;
    qreal m_documentY = 0;

    std::shared_ptr<QTextDocument> m_doc;
    QString m_docHtml; // what m_doc was made from
    QString m_docFont;
    qreal m_docWidth = -1;
    bool m_ready = false;
    bool m_layoutQueued = false;
    bool m_layoutRunning = false;

    int m_anchor = 0;
    int m_position = 0;
    QString m_pressedLink;
    bool m_dragged = false;
    QString m_hoveredLink;
};

} // namespace kv::tasks
