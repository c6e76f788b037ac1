/*
 * Connects a room's attachments to its QML page: toasts, the confirm dialog, the file choosers,
 * pasted image previews and Ctrl+V. The constructor installs the confirm callback, which emits a
 * signal and suspends until the view answers through answerConfirm(). The QML engine is needed to
 * register the image provider and find the provider container, so that part waits for
 * componentComplete(). Chooser results go to the base class, which does the sending.
 */
#include "features/chat/attachments/room_attachments_item.h"

#include "features/chat/attachments/attachment_rules.h"
#include "features/chat/attachments/portal_file_picker.h"
#include "utils/text/formatters.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

class PastedImageProvider final : public QQuickImageProvider
{
public:
    // The Image type makes the engine call requestImage(); the id is the part of the address after
    // the provider's name, here the pending image's key.
    PastedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QImage image = QImage::fromData(RoomAttachments::pastedBytes(id));
        // Expanding fills the requested box and keeps the proportions: a 400x200 image asked for
        // at 100x100 becomes 200x100, leaving the cropping to the view.
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }
};

const QString kProviderName = u"kvpasted"_s;
const QString kNoChooser = u"Không mở được hộp chọn tệp của hệ thống"_s;

} // namespace

RoomAttachmentsItem::RoomAttachmentsItem(QObject *parent)
    : RoomAttachments(parent), m_picker(new PortalFilePicker(this))
{
    connect(this, &RoomAttachments::toastRequested, this,
            [](const QString &message) { ToastController::instance()->showAppAuto(message); });
    connect(this, &RoomAttachments::infoRequested, this,
            [](const QString &message) { ToastController::instance()->showAppInfo(message); });
    setConfirm([this](QString title, qint64 size, QString mime, QString subtitle) -> QCoro::Task<bool> {
        // A question still open is answered with no, so its waiting coroutine ends before the slot
        // is reused.
        if (m_confirmAnswer)
            m_confirmAnswer->set(false);
        m_confirmAnswer.emplace();
        // The coroutine waits on its own copy because answerConfirm() or a newer question may
        // empty or replace the member meanwhile.
        PendingResult<bool> answer = *m_confirmAnswer;
        Q_EMIT confirmRequested(title, subtitle.isEmpty() ? Formatters::fileSize(size) : subtitle, iconOfMime(mime));
        const bool yes = co_await answer.wait();
        co_return yes;
    });
    // Installed on the application, the filter sees events of every object, so eventFilter() must
    // first narrow them to this room's window.
    qApp->installEventFilter(this);
}

RoomAttachmentsItem::~RoomAttachmentsItem()
{
    // Without an answer here, a coroutine waiting for the dialog would stay suspended after the
    // view is gone.
    if (m_confirmAnswer)
        m_confirmAnswer->set(false);
}

void RoomAttachmentsItem::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // The provider is registered once per engine, which takes ownership of it; rooms created later
    // in the same engine share it, as pastedBytes() is static.
    if (!engine->imageProvider(kProviderName))
        engine->addImageProvider(kProviderName, new PastedImageProvider());
    if (ProviderScope *scope = ProviderWatch::scopeOf(engine))
        attach(&scope->container());
}

void RoomAttachmentsItem::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void RoomAttachmentsItem::answerConfirm(bool send)
{
    if (!m_confirmAnswer)
        return;
    // The slot is emptied before the answer is delivered, so a question that follows from it, such
    // as the next folder of a drop, is not wiped by the reset.
    PendingResult<bool> answer = *m_confirmAnswer;
    m_confirmAnswer.reset();
    answer.set(send);
}

QString RoomAttachmentsItem::fileSizeText(qint64 bytes) const
{
    return Formatters::fileSize(bytes);
}

QString RoomAttachmentsItem::iconOfMime(const QString &mime) const
{
    return attachments::fileIconName(attachments::fileIcon(mime));
}

void RoomAttachmentsItem::pickFile()
{
    if (!canPick())
        return;
    // The chooser answers later, when the room may already be closed; the guarded pointer then
    // turns the answer into a no-op.
    QPointer<RoomAttachmentsItem> self(this);
    m_picker->open(PortalFilePicker::Kind::AnyFiles, u"Chọn tệp để gửi"_s,
                   [self](QList<QUrl> chosen) { if (self) self->pickedFiles(chosen); },
                   [] { ToastController::instance()->showAppError(kNoChooser); });
}

void RoomAttachmentsItem::pickFolder()
{
    if (!canPick())
        return;
    QPointer<RoomAttachmentsItem> self(this);
    m_picker->open(PortalFilePicker::Kind::Folder, u"Chọn thư mục để gửi"_s,
                   [self](QList<QUrl> chosen) { if (self && !chosen.isEmpty()) self->pickedFolder(chosen.first()); },
                   [] { ToastController::instance()->showAppError(kNoChooser); });
}

void RoomAttachmentsItem::pickFromGallery()
{
    if (!canPick())
        return;
    QPointer<RoomAttachmentsItem> self(this);
    m_picker->open(PortalFilePicker::Kind::Media, u"Chọn ảnh hoặc video"_s,
                   [self](QList<QUrl> chosen) { if (self) self->pickedMedia(chosen); },
                   [] { ToastController::instance()->showAppError(kNoChooser); });
}

bool RoomAttachmentsItem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_keysEnabled || watched != m_window || !m_window || !m_window->isActive())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The modifiers must match exactly, so Ctrl+Shift+V passes through untouched.
    if (key->key() != Qt::Key_V || key->modifiers() != Qt::ControlModifier)
        return false;
    QQuickItem *focus = m_window->activeFocusItem();
    const bool textField = focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
    if (textField && focus->objectName() != u"composerField"_s)
        return false; // another field (the search) pastes its own plain text
    // Returning true swallows the key, so the focused field does not paste on its own while the
    // composer is locked.
    if (room() && room()->composerLocked())
        return true;
    pasteFromClipboard();
    return true;
}

} // namespace kv
