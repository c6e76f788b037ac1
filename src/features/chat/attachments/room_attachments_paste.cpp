// The room's paste: Ctrl+V and the field menu's "Dán ảnh" (the part of RoomAttachments that reads
// the clipboard).
#include "features/chat/attachments/room_attachments.h"

#include "features/chat/attachments/attachment_intake.h"
#include "features/chat/composer/composer_controller.h"
#include "features/chat/room/chat_room_controller.h"
#include "utils/text/text_format_utils.h"
#include "services/media/clipboard_images_paste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kv {

using namespace Qt::Literals::StringLiterals;

void RoomAttachments::pasteFromClipboard()
{
    if (QGuiApplication::clipboard())
        pasteMime(QGuiApplication::clipboard()->mimeData());
}

// Tries files, then an image, then HTML, then plain text, and stops at the first that yields
// something. The order matters because one copy can offer several forms at once, for example an
// image together with HTML that refers to it.
void RoomAttachments::pasteMime(const QMimeData *data)
{
    if (!m_composer || (m_room && m_room->composerLocked()))
        return;
    // Focus is requested before the data is examined, so the composer gets it even when there is
    // nothing to paste.
    if (!m_composer->focused())
        Q_EMIT m_composer->focusRequested();
    const QString text = m_composer->text();
    const int selStart = m_composer->selectionStart();
    const int selEnd = m_composer->selectionEnd();
    if (!data)
        return;
    const QStringList files = attachments::copiedFiles(data);
    if (!files.isEmpty()) {
        handleDrop(files);
        return;
    }
    const QByteArray imageBytes = clipboardImageBytes(data);
    if (!imageBytes.isEmpty()) {
        const ImageType type = imageTypeFromBytes(imageBytes);
        pasteImages({PastedImage{imageBytes, type.ext, type.mime}});
        return;
    }
    QString inserted;
    if (data->hasHtml())
        inserted = TextFormatUtils::htmlToMarkdown(data->html());
    // HTML that converts to no Markdown falls back to the plain text, if there is any.
    if (inserted.isEmpty() && data->hasText())
        inserted = data->text();
    if (inserted.isEmpty())
        return;
    const TextInsert insert = attachments::insertAtSelection(text, selStart, selEnd, inserted);
    // Text and caret are set together, and only then is the view told that the value was replaced.
    m_composer->setValue(insert.text, insert.caret);
    Q_EMIT m_composer->valueReplaced();
}

void RoomAttachments::pasteImages(const QList<PastedImage> &images)
{
    // Both the clipboard and the menu path end here, so images are refused during an upload
    // whichever way they came.
    if (images.isEmpty() || !m_composer || (m_queue && m_queue->uploading()))
        return;
    m_composer->appendPending(images, {});
}

void RoomAttachments::pasteImageFromMenu()
{
    // The images come through a callback, so pasteImages() checks the composer and the queue at
    // that moment, not when the menu was clicked.
    pasteClipboardImages(
        this, [this](const QList<PastedImage> &images) { pasteImages(images); },
        [this] { Q_EMIT infoRequested(kNoClipboardImageText); });
}

} // namespace kv
