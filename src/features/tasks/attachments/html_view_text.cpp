#include "features/tasks/attachments/html_view_text.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

namespace {

// A document that fetches nothing: no picture or style sheet named by the page is read from anywhere.
class InertDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

struct Span
{
    int position = 0;
    int length = 0;
    QString href;
    QString alt;
    bool image = false;
};

QString resolved(const QUrl &base, const QString &ref)
{
    const QUrl url(ref.trimmed());
    return (base.isValid() ? base.resolved(url) : url).toString();
}

} // namespace

HtmlViewText htmlViewText(const QString &html, const QUrl &base)
{
    HtmlViewText out;
    if (html.isEmpty())
        return out;
    InertDocument doc;
    // Read once and rewritten in place: an undo history would only cost memory and time.
    doc.setUndoRedoEnabled(false);
    doc.setBaseUrl(base);
    doc.setHtml(html);

    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.clearProperty(QTextFormat::BackgroundImageUrl);
    doc.rootFrame()->setFrameFormat(root);

    QList<Span> spans;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat cf = f.charFormat();
            if (cf.isImageFormat()) {
                const QString src = cf.toImageFormat().name();
                spans.append({f.position(), f.length(), resolved(base, src), u"🖼 Ảnh"_s, true});
            } else if (cf.isAnchor() && !cf.anchorHref().isEmpty()) {
                spans.append({f.position(), f.length(), resolved(base, cf.anchorHref()), {}, false});
            } else if (cf.hasProperty(QTextFormat::BackgroundImageUrl)) {
                spans.append({f.position(), f.length(), {}, {}, false});
            }
        }
    }
    // From the end, so that earlier positions stay where they were; as one edit.
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        const Span &s = spans.at(i);
        QTextCursor cursor(&doc);
        cursor.setPosition(s.position);
        cursor.setPosition(s.position + s.length, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        if (s.image) {
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(s.href);
            link.setFontUnderline(true);
            cursor.insertText(s.alt, link);
            out.imageLinks.insert(s.href);
        } else if (!s.href.isEmpty()) {
            format.setAnchorHref(s.href);
            cursor.setCharFormat(format);
        } else {
            cursor.setCharFormat(format);
        }
    }
    edit.endEditBlock();
    out.html = doc.toHtml();
    return out;
}

HtmlViewText htmlViewBody(const QByteArray &body, const QUrl &base)
{
    if (body.contains('\0')) {
        HtmlViewText out;
        out.error = u"Tệp không phải là tài liệu HTML"_s;
        return out;
    }
    return htmlViewText(QString::fromUtf8(body), base);
}

std::shared_ptr<QTextDocument> htmlViewDocument(const QString &html, const QFont &font, qreal width)
{
    auto doc = std::make_shared<InertDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font);
    // Long words and addresses wrap where they must rather than run past the edge.
    QTextOption wrapping = doc->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(wrapping);
    // The width first, so that the page is laid out once, at the width it is shown at.
    doc->setTextWidth(width);
    doc->setHtml(html);
    // Lays out the rest now (a large page is otherwise laid out in steps on timers of this thread).
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->documentSize();
    // The finished layout still has a timer due to tell of its new size; it is told here, so that no
    // timer of this thread goes along with the document.
    if (QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance()) {
        for (const QAbstractEventDispatcher::TimerInfo &timer : events->registeredTimers(layout)) {
            QTimerEvent due(timer.timerId);
            QCoreApplication::sendEvent(layout, &due);
        }
    }
    doc->moveToThread(nullptr);
    return doc;
}

} // namespace kv::tasks
