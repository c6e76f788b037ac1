#pragma once

#include "services/media/pasted_image.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QMimeData;

namespace kv {

// What a paste does to the text field, decided from what the clipboard holds.
struct PasteEdit
{
    enum class Action {
        None,    // the field stays as it is (files or images went to the composer, or nothing to paste)
        Native,  // plain text: the field's own paste goes ahead
        Replace, // `insert` replaces the selection [start, end); the caret ends after it
    };
    Action action = Action::Native;
    QString insert;
    int start = 0;
    int end = 0;
    QStringList files;        // for the composer's files callback
    QList<PastedImage> images; // for the composer's images callback
};

// Takes over the paste command of a composer's text field (Ctrl+V, Shift+Insert and the context menu's
// "Dán"): copied files go to `filesPasted` when the composer takes files, image files and raw image
// bytes to `imagesPasted`, HTML is converted to the composer's rich text and inserted at the selection,
// and plain text is left to the field's own paste. A right press on the field asks for the context menu.
//
// The target is any text item with `text`, `selectionStart`, `selectionEnd`, `readOnly`, `remove(start,
// end)`, `insert(position, text)`, `paste()` and `cursorPosition` (TextArea, TextField, TextEdit).
class PasteController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool takesFiles READ takesFiles WRITE setTakesFiles NOTIFY takesFilesChanged)

public:
    explicit PasteController(QObject *parent = nullptr);
    ~PasteController() override;

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    bool takesFiles() const { return m_takesFiles; }
    void setTakesFiles(bool takes);

    // Pastes what the system clipboard holds into the target. Answers whether the paste was handled
    // here (false: nothing to do, or the field's own paste was run).
    Q_INVOKABLE bool paste();
    // The same with the given clipboard contents. `runNativePaste`: call the field's own paste for plain
    // text (the key handler lets the key through instead). Answers the edit it applied.
    PasteEdit pasteFrom(const QMimeData *data, bool runNativePaste = true);

    // The decision alone, for a field holding `text` with the selection [selectionStart, selectionEnd).
    // A selection outside the text inserts at its end.
    static PasteEdit decide(const QMimeData *data, bool takesFiles, const QString &text, int selectionStart,
                            int selectionEnd);

Q_SIGNALS:
    void targetChanged();
    void takesFilesChanged();
    // A list of PastedImage values.
    void imagesPasted(const QVariantList &images);
    void filesPasted(const QStringList &paths);
    // A right press on the target at `position` (the target's coordinates).
    void contextMenuRequested(QPointF position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> m_target;
    bool m_takesFiles = false;
};

} // namespace kv
