#include "paste_controller.h"

#include "utils/log.h"
#include "utils/text/text_format_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace kv {

namespace {

// Input-method content insertion (images a touch keyboard offers) has no counterpart on a desktop
// keyboard, so a desktop field takes images only through paste.

QVariantList toVariants(const QList<PastedImage> &images)
{
    QVariantList out;
    out.reserve(images.size());
    for (const PastedImage &image : images)
        out.append(QVariant::fromValue(image));
    return out;
}

bool isPasteKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Paste);
}

} // namespace

PasteController::PasteController(QObject *parent) : QObject(parent) {}

PasteController::~PasteController()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void PasteController::setTarget(QObject *target)
{
    if (target == m_target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    Q_EMIT targetChanged();
}

void PasteController::setTakesFiles(bool takes)
{
    if (takes == m_takesFiles)
        return;
    m_takesFiles = takes;
    Q_EMIT takesFilesChanged();
}

PasteEdit PasteController::decide(const QMimeData *data, bool takesFiles, const QString &text, int selectionStart,
                                  int selectionEnd)
{
    PasteEdit edit;
    const PasteContent content = classifyPaste(data, takesFiles);
    switch (content.kind) {
    case PasteContent::Kind::Files:
        edit.action = PasteEdit::Action::None;
        edit.files = content.files;
        return edit;
    case PasteContent::Kind::Images:
        edit.action = PasteEdit::Action::None;
        edit.images = content.images;
        return edit;
    case PasteContent::Kind::Nothing:
        edit.action = PasteEdit::Action::None;
        return edit;
    case PasteContent::Kind::PlainText:
        edit.action = PasteEdit::Action::Native;
        return edit;
    case PasteContent::Kind::Html:
        break;
    }

    QString insert = TextFormatUtils::htmlToMarkdown(content.html);
    if (insert.isEmpty() && data->hasText())
        insert = data->text(); // HTML that converts to nothing: its plain text, if any
    if (insert.isEmpty()) {
        edit.action = PasteEdit::Action::None;
        return edit;
    }
    const bool valid = selectionStart >= 0 && selectionStart <= selectionEnd && selectionEnd <= text.size();
    edit.action = PasteEdit::Action::Replace;
    edit.insert = insert;
    edit.start = valid ? selectionStart : int(text.size());
    edit.end = valid ? selectionEnd : int(text.size());
    return edit;
}

PasteEdit PasteController::pasteFrom(const QMimeData *data, bool runNativePaste)
{
    if (!m_target)
        return PasteEdit{PasteEdit::Action::None, {}, 0, 0, {}, {}};
    const QPointer<QObject> target = m_target;
    const QString text = target->property("text").toString();
    const int start = target->property("selectionStart").toInt();
    const int end = target->property("selectionEnd").toInt();
    PasteEdit edit = decide(data, m_takesFiles, text, start, end);

    switch (edit.action) {
    case PasteEdit::Action::None:
        if (!edit.files.isEmpty())
            Q_EMIT filesPasted(edit.files);
        else if (!edit.images.isEmpty())
            Q_EMIT imagesPasted(toVariants(edit.images));
        break;
    case PasteEdit::Action::Native:
        if (runNativePaste && !target->property("readOnly").toBool())
            QMetaObject::invokeMethod(target, "paste");
        break;
    case PasteEdit::Action::Replace:
        if (target->property("readOnly").toBool())
            break;
        // Through the field's own editing calls, so its undo history keeps the paste as one step.
        if (edit.end > edit.start)
            QMetaObject::invokeMethod(target, "remove", Q_ARG(int, edit.start), Q_ARG(int, edit.end));
        QMetaObject::invokeMethod(target, "insert", Q_ARG(int, edit.start), Q_ARG(QString, edit.insert));
        target->setProperty("cursorPosition", int(edit.start + edit.insert.size()));
        break;
    }
    return edit;
}

bool PasteController::paste()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    const PasteEdit edit = pasteFrom(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    return edit.action == PasteEdit::Action::Replace || !edit.files.isEmpty() || !edit.images.isEmpty();
}

bool PasteController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    try {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Keep window shortcuts from taking the paste keys away from the field.
            auto *key = static_cast<QKeyEvent *>(event);
            if (isPasteKey(key))
                key->accept();
            return false;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!isPasteKey(key) || m_target->property("readOnly").toBool())
                return false;
            const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
            if (!app)
                return false;
            const PasteEdit edit = pasteFrom(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), false);
            // Plain text goes on to the field's own paste; everything else was handled here.
            return edit.action != PasteEdit::Action::Native;
        }
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::RightButton)
                return false;
            Q_EMIT contextMenuRequested(mouse->position());
            return true;
        }
        default:
            return false;
        }
    } catch (const std::exception &e) {
        logLine(u"[paste] ", QStringLiteral("dán lỗi: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace kv
