/*
 * Backs the comment views of a task: a window on the tail of the thread, the composer and author
 * card as QML elements, mention painting and text helpers. The window derives its filter from the
 * thread's row count, so changes of the count or of the window's size pass through refilter().
 * Composers enter themselves in a process-wide table by serial number, through which the image
 * provider turns an image URL back into pasted bytes. Composer and card attach to the provider
 * container only once QML has completed them, because the container is found through their engine.
 */
#include "features/tasks/comments/views/comment_views.h"

#include "features/tasks/attachments/attachment_services.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>

namespace kv {

using namespace Qt::Literals::StringLiterals;

// ---- the thread's window ----

CommentThreadWindow::CommentThreadWindow(QObject *parent) : QSortFilterProxyModel(parent) {}

CommentThreadWindow::~CommentThreadWindow()
{
    *m_alive = false;
    // The timer's callback captures this, so a pending one is cancelled. A callback that runs
    // regardless finds m_alive false or expired and returns before touching the window.
    if (m_clearTimer)
        clock().cancel(m_clearTimer);
}

void CommentThreadWindow::setThread(TaskCommentsNotifier *thread)
{
    if (thread == m_thread)
        return;
    if (m_thread)
        disconnect(m_thread, nullptr, this, nullptr);
    // Set before setSourceModel(), because filterAcceptsRow() counts rows through m_thread rather
    // than through the source model.
    m_thread = thread;
    setSourceModel(thread);
    if (thread)
        connect(thread, &TaskCommentsNotifier::countChanged, this, &CommentThreadWindow::refilter);
    refilter();
    Q_EMIT threadChanged();
}

int CommentThreadWindow::hiddenCount() const
{
    const int total = m_thread ? m_thread->rowCount() : 0;
    // With 25 comments and 10 visible, 15 are hidden; with 4 comments the difference of -6 is
    // clamped to 0.
    return std::clamp(total - m_visible, 0, total);
}

bool CommentThreadWindow::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow >= hiddenCount();
}

// The boundary depends on the total, so a new comment can hide a row that did not itself change:
// growing from 10 to 11 rows hides row 0. The proxy does not test such rows again by itself, hence
// the full invalidation.
void CommentThreadWindow::refilter()
{
    invalidateFilter();
    const int hidden = hiddenCount();
    if (hidden != m_lastHidden) {
        m_lastHidden = hidden;
    }
    Q_EMIT windowChanged();
}

void CommentThreadWindow::showMore()
{
    // May pass the thread's length; hiddenCount() clamps, so 25 comments go from 15 hidden to 5 to
    // 0.
    m_visible += kPage;
    refilter();
}

int CommentThreadWindow::jumpTo(const QString &commentId)
{
    if (!m_thread)
        return -1;
    const int position = m_thread->rowOfId(commentId);
    if (position < 0)
        return -1;
    // Counts from the target through the newest comment: row 3 of 25 needs 22, leaving rows 0 to 2
    // hidden. A window that is already large enough keeps its size.
    const int needed = m_thread->rowCount() - position;
    if (m_visible < needed) {
        m_visible = needed;
        refilter();
    }
    m_highlighted = commentId;
    Q_EMIT highlightChanged();
    const std::weak_ptr<bool> alive = m_alive;
    m_clearTimer = clock().schedule(kHighlightMs, [this, alive] {
        const auto a = alive.lock();
        if (!a || !*a)
            return;
        m_clearTimer = 0;
        m_highlighted.clear();
        Q_EMIT highlightChanged();
    });
    // The accepted rows are an unbroken tail in thread order, so subtracting the hidden ones gives
    // the proxy row: row 20 of 25 with 10 visible is 20 - 15 = 5. The count must be taken after
    // the window was widened.
    return position - hiddenCount();
}

// ---- the composer ----

namespace {

const QString kProviderName = u"kvcomment"_s;
QHash<int, QPointer<CommentComposer>> &composers()
{
    static QHash<int, QPointer<CommentComposer>> live;
    return live;
}
// Starts at 1, so the 0 that toInt() returns for malformed text matches no composer.
int nextSerial = 1;

class PastedImageProvider final : public QQuickImageProvider
{
public:
    PastedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    // The id is what follows the provider's name in the URL: "3/2" asks composer 3 for the picture
    // with key 2. A malformed id, a destroyed composer or undecodable bytes end in a null image.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const QStringList parts = id.split(u'/');
        QImage image;
        if (parts.size() == 2)
            image = QImage::fromData(CommentComposer::pastedBytes(parts.at(0).toInt(), parts.at(1).toInt()));
        // Expanding makes the result cover the requested size instead of fitting inside it:
        // 400x200 asked for at 100x100 becomes 200x100, and cropping is left to the view.
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

CommentComposer::CommentComposer(QObject *parent)
    : CommentComposerState(parent), m_picker(new PortalFilePicker(this)), m_serial(nextSerial++)
{
    composers().insert(m_serial, this);
    connect(this, &CommentComposerState::errorToast, ToastController::instance(), &ToastController::showAppError);
    connect(this, &CommentComposerState::infoToast, ToastController::instance(), &ToastController::showAppInfo);
    // Both ends are shared instances, so the connection outlives this composer and a failed send
    // can still be told after its view has closed. Without UniqueConnection, each further composer
    // would add another toast for the same failure.
    connect(CommentSendFailures::instance(), &CommentSendFailures::failed, ToastController::instance(),
            &ToastController::showAppError, Qt::UniqueConnection);
}

CommentComposer::~CommentComposer()
{
    composers().remove(m_serial);
}

void CommentComposer::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // Several composers can share one engine, so the provider is added only by the first. The
    // engine takes ownership of it.
    if (!engine->imageProvider(kProviderName))
        engine->addImageProvider(kProviderName, new PastedImageProvider());
    if (ProviderScope *scope = ProviderWatch::scopeOf(engine))
        attach(&scope->container());
}

QString CommentComposer::imageBase() const
{
    return u"image://"_s + kProviderName + u'/' + QString::number(m_serial) + u'/';
}

QByteArray CommentComposer::pastedBytes(int composer, int key)
{
    const QPointer<CommentComposer> c = composers().value(composer);
    return c ? c->bytesOf(key) : QByteArray();
}

void CommentComposer::pickFiles(bool media)
{
    if (sending())
        return;
    // The chooser answers later, when the composer may be gone, so the callback holds a QPointer
    // instead of this.
    QPointer<CommentComposer> self(this);
    m_picker->open(media ? PortalFilePicker::Kind::Media : PortalFilePicker::Kind::AnyFiles, u"Đính kèm"_s,
                   [self](QList<QUrl> chosen) {
                       if (!self || chosen.isEmpty())
                           return;
                       QVariantList files;
                       for (const QUrl &u : chosen)
                           files << u;
                       self->addPickedFiles(files);
                   },
                   [] { ToastController::instance()->showAppError(u"Không mở được hộp chọn tệp của hệ thống"_s); });
}

// ---- the author card ----

CommentAuthorCard::CommentAuthorCard(QObject *parent) : CommentAuthorCardState(parent)
{
    connect(this, &CommentAuthorCardState::errorToast, ToastController::instance(), &ToastController::showAppError);
}

void CommentAuthorCard::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

// ---- mention highlighting ----

namespace {

class MentionSyntax final : public QSyntaxHighlighter
{
public:
    MentionSyntax(QTextDocument *doc, CommentComposerState *composer) : QSyntaxHighlighter(doc), m_composer(composer)
    {
        m_format.setForeground(QColor(0x0E, 0x9F, 0x5D));
        m_format.setFontWeight(QFont::DemiBold);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        if (!m_composer)
            return;
        // Ranges count from the start of the document, setFormat() from the start of the block.
        // For a block at 10 with length 8, the range 12 to 20 is cut to 2 to 8 and paints 6
        // characters; a range ending before the block gets an end below its start and is skipped.
        const int offset = currentBlock().position();
        const int length = int(text.size());
        for (const CommentMentionRanges::Range &r : m_composer->ranges().ranges()) {
            const int start = std::max(r.start - offset, 0);
            const int end = std::min(r.end - offset, length);
            if (start < end)
                setFormat(start, end - start, m_format);
        }
    }

private:
    QPointer<CommentComposerState> m_composer;
    QTextCharFormat m_format;
};

} // namespace

CommentMentionHighlighter::CommentMentionHighlighter(QObject *parent) : QObject(parent) {}

void CommentMentionHighlighter::setDocument(QQuickTextDocument *document)
{
    if (document == m_document)
        return;
    m_document = document;
    rebuild();
    Q_EMIT documentChanged();
}

void CommentMentionHighlighter::setComposer(CommentComposerState *composer)
{
    if (composer == m_composer)
        return;
    if (m_composer)
        disconnect(m_composer, nullptr, this, nullptr);
    m_composer = composer;
    if (composer)
        // After the edit that moved them: repainting inside the field's own change would report it again.
        connect(composer, &CommentComposerState::rangesChanged, this, [this] {
            // A moved range need not come with a text change that repaints its block, so
            // everything is highlighted again. The call is queued, and rebuild() may have removed
            // the highlighter by then.
            if (m_highlighter)
                m_highlighter->rehighlight();
        }, Qt::QueuedConnection);
    rebuild();
    Q_EMIT composerChanged();
}

void CommentMentionHighlighter::rebuild()
{
    // The highlighter is a child of the text document and may have died with it, in which case the
    // QPointer is null and the delete does nothing. Deleting a live one also removes its formats
    // from the old document.
    delete m_highlighter;
    if (m_document && m_document->textDocument() && m_composer)
        m_highlighter = new MentionSyntax(m_document->textDocument(), m_composer);
}

QString CommentTexts::contentHtml(const QString &content, const QColor &linkColor, const QColor &mentionColor) const
{
    // name() yields "#rrggbb", so any alpha in the colours is dropped.
    return commentContentHtml(content, linkColor.name(), mentionColor.name());
}

bool CommentTexts::openLink(const QString &link) const
{
    return tasks::openWebUrl(link);
}

} // namespace kv
