/*
 * Ties the task form and the subtask adder to the QML engine that creates them. On completion each
 * looks up the engine's provider container and attaches to it, the form first making sure that the
 * engine can serve pasted pictures. Messages of the states and of the form's editors go to the
 * toast controller. A subtask editor is made for one opening, and accepting or dropping it ends
 * its life.
 */
#include "features/tasks/form/views/task_form_views.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "utils/file_type.h"
#include "widgets/toast_controller.h"

#include <QQmlEngine>
#include <QQuickImageProvider>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProviderName = u"kvtaskdesc"_s;

class DescImageProvider final : public QQuickImageProvider
{
public:
    DescImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        // Bytes that do not decode give a null image, which skips the scaling and is returned with
        // an empty size.
        QImage image = QImage::fromData(DescImagesModel::bytesOf(id));
        // The result covers the requested size and is not cropped: a 400x200 picture asked for at
        // 100x100 comes back as 200x100.
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }
};

void toastInfo(const QString &message)
{
    ToastController::instance()->showAppInfo(message);
}

void toastError(const QString &message)
{
    ToastController::instance()->showAppError(message);
}

} // namespace

TaskForm::TaskForm(QObject *parent) : TaskFormState(parent), m_picker(new PortalFilePicker(this))
{
    connect(this, &TaskFormState::infoToast, this, &toastInfo);
    connect(this, &TaskFormState::errorToast, this, &toastError);
}

void TaskForm::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // Several forms can share one engine, so the provider is added once. The engine owns it from
    // then on.
    if (!engine->imageProvider(kProviderName))
        engine->addImageProvider(kProviderName, new DescImageProvider());
    if (ProviderScope *scope = ProviderWatch::scopeOf(engine))
        attach(&scope->container());
}

void TaskForm::pickImages()
{
    // The callback may run after the page was left, so it holds a guarded pointer and not `this`.
    QPointer<TaskForm> self(this);
    m_picker->open(PortalFilePicker::Kind::Media, u"Thêm ảnh"_s,
                   [self](QList<QUrl> chosen) {
                       chosen.removeIf([](const QUrl &u) { return isVideoFile(u.fileName()); });
                       if (self && !chosen.isEmpty())
                           self->addPickedFiles(chosen);
                   },
                   [] { toastError(u"Không mở được hộp chọn tệp của hệ thống"_s); });
}

SubtaskEditorState *TaskForm::newSubtaskEditor(int position)
{
    SubtaskEditorState *editor = newFormSubtaskEditor(this, position, this);
    connect(editor, &SubtaskEditorState::infoToast, editor, &toastInfo);
    return editor;
}

void TaskForm::acceptSubtaskEditor(SubtaskEditorState *editor, int position)
{
    if (!editor)
        return;
    // An editor without a result changes no draft, but it is deleted all the same. The deletion is
    // deferred because the call may come from one of the editor's own handlers.
    if (editor->result())
        putDraft(position, *editor->result());
    editor->deleteLater();
}

void TaskForm::dropSubtaskEditor(SubtaskEditorState *editor)
{
    if (editor)
        editor->deleteLater();
}

TaskSubtaskAdder::TaskSubtaskAdder(QObject *parent) : SubtaskAdder(parent)
{
    connect(this, &SubtaskAdder::errorToast, this, &toastError);
}

void TaskSubtaskAdder::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

SubtaskEditorState *TaskSubtaskAdder::openEditor()
{
    SubtaskEditorState *editor = newEditor();
    connect(editor, &SubtaskEditorState::infoToast, editor, &toastInfo);
    return editor;
}

} // namespace kv
