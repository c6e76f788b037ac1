#pragma once

#include "features/tasks/form/subtask_editor_state.h"
#include "features/tasks/form/task_form_header.h"
#include "features/tasks/form/task_form_state.h"
#include "views/provider_watch.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class PortalFilePicker;

// The task form's state as its page declares it: it finds its window's provider container when complete,
// shows its notices as toasts, serves its pasted pictures as "image://kvtaskdesc/<key>", and opens the
// desktop's file chooser for "Thêm ảnh".
class TaskForm : public kv::TaskFormState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TaskForm)
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit TaskForm(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void pickImages();
    // The subtask editor for the draft at `position` (-1: a new draft), owned by this form until
    // acceptSubtaskEditor or dropSubtaskEditor.
    Q_INVOKABLE kv::SubtaskEditorState *newSubtaskEditor(int position);
    // Takes the submitted draft of the editor into the drafts (appended, or in place of `position`).
    Q_INVOKABLE void acceptSubtaskEditor(kv::SubtaskEditorState *editor, int position);
    Q_INVOKABLE void dropSubtaskEditor(kv::SubtaskEditorState *editor);

private:
    PortalFilePicker *m_picker;
};

// The detail's "Thêm task con": `newEditor()` for one opening, `write(editor)` after it was submitted.
class TaskSubtaskAdder : public kv::SubtaskAdder, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TaskSubtaskAdder)
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit TaskSubtaskAdder(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE kv::SubtaskEditorState *openEditor();
};

class TaskFormHeaderWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TaskFormHeaderNotifier *value READ value NOTIFY valueChanged)
public:
    explicit TaskFormHeaderWatch(QObject *parent = nullptr) : ProviderWatch(taskFormHeaderProvider, parent) {}
    TaskFormHeaderNotifier *value() const { return valueAs<TaskFormHeaderNotifier>(); }
};

struct TaskFormStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TaskFormState)
    QML_NAMED_ELEMENT(TaskFormState)
    QML_UNCREATABLE("Declared as TaskForm")
};

struct TaskFormHeaderNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TaskFormHeaderNotifier)
    QML_NAMED_ELEMENT(TaskFormHeaderNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct SubtaskEditorStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SubtaskEditorState)
    QML_NAMED_ELEMENT(SubtaskEditorState)
    QML_UNCREATABLE("Made by the form or the subtask adder")
};

struct SubtaskAdderForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SubtaskAdder)
    QML_NAMED_ELEMENT(SubtaskAdder)
    QML_UNCREATABLE("Declared as TaskSubtaskAdder")
};

struct PeoplePickModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PeoplePickModel)
    QML_NAMED_ELEMENT(PeoplePickModel)
    QML_UNCREATABLE("Owned by a form")
};

struct ChosenPeopleModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChosenPeopleModel)
    QML_NAMED_ELEMENT(ChosenPeopleModel)
    QML_UNCREATABLE("Owned by a form")
};

struct DescImagesModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DescImagesModel)
    QML_NAMED_ELEMENT(DescImagesModel)
    QML_UNCREATABLE("Owned by a form")
};

struct SubtaskDraftsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SubtaskDraftsModel)
    QML_NAMED_ELEMENT(SubtaskDraftsModel)
    QML_UNCREATABLE("Owned by a form")
};

} // namespace kv
