#pragma once

#include "feature/task_actions.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kv {

// The extension request sheet's state ("Xin gia hạn nhiệm vụ"): the current due it was opened with, the new
// due chosen by a quick step ("+1 giờ" … "+2 ngày", counted from the baseline: the later of now and the
// current due) or by the date picker, and the reason (at most kReasonMax characters, further input refused).
// Validity is worked out from the program clock at every read; `submit` checks it once more.
class ExtensionRequestForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the extension request sheet")
    Q_PROPERTY(bool hasCurrentDue READ hasCurrentDue CONSTANT)
    Q_PROPERTY(QString currentDueText READ currentDueText CONSTANT)
    Q_PROPERTY(int quickIndex READ quickIndex NOTIFY changed)
    Q_PROPERTY(bool customSelected READ customSelected NOTIFY changed)
    Q_PROPERTY(bool hasNewDue READ hasNewDue NOTIFY changed)
    Q_PROPERTY(QString newDueText READ newDueText NOTIFY changed)
    Q_PROPERTY(bool tooEarly READ tooEarly NOTIFY changed)
    Q_PROPERTY(QString tooEarlyText READ tooEarlyText NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

public:
    static constexpr int kReasonMax = 300;

    explicit ExtensionRequestForm(std::optional<QDateTime> currentDue, QObject *parent = nullptr);

    // The later of now and the current due.
    QDateTime baseline() const;

    bool hasCurrentDue() const { return m_currentDue.has_value(); }
    QString currentDueText() const; // "Hạn hiện tại: HH:mm dd/MM", "" without one
    int quickIndex() const { return m_quick; }
    bool customSelected() const { return m_quick < 0 && m_newDue.has_value(); }
    bool hasNewDue() const { return m_newDue.has_value(); }
    std::optional<QDateTime> newDue() const { return m_newDue; }
    QString newDueText() const; // "Hạn mới: HH:mm dd/MM"
    bool tooEarly() const;
    QString tooEarlyText() const; // "Hạn mới phải sau HH:mm dd/MM"
    const QString &reason() const { return m_reason; }
    QString counterText() const;
    bool canSubmit() const;
    const std::optional<ExtensionRequest> &result() const { return m_result; }

    // Quick step 0–3 from the baseline at this moment.
    Q_INVOKABLE void pickQuick(int index);
    // Where the date picker starts: the chosen due, else the current due, else null.
    Q_INVOKABLE QVariant pickerStart() const;
    // The date picker's answer: a date becomes the new due, "clear" removes it, none changes nothing.
    Q_INVOKABLE void applyPicked(const QVariant &answer);
    // False, keeping the reason, when the text is longer than kReasonMax characters.
    Q_INVOKABLE bool setReason(const QString &text);
    // True, with the result set (new due, trimmed reason), when the new due is still after the baseline;
    // otherwise only refreshes so that the warning shows.
    Q_INVOKABLE bool submit();

    static QString quickLabel(int index);
    static qint64 quickSeconds(int index);

Q_SIGNALS:
    void changed();

private:
    std::optional<QDateTime> m_currentDue;
    std::optional<QDateTime> m_newDue;
    int m_quick = -1;
    QString m_reason;
    std::optional<ExtensionRequest> m_result;
};

// The sheet the deadline area and chat's deadline cards open: the form above in an adaptive sheet over the
// caller's window. Installed for the whole program when the task views are linked in.
class TaskExtensionSheet final : public ExtensionRequestSheet
{
public:
    QCoro::Task<std::optional<ExtensionRequest>> show(QObject *context, std::optional<QDateTime> currentDue) override;
};

} // namespace kv
