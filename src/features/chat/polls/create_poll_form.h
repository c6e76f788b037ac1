#pragma once

#include "features/chat/models/poll.h"
#include "features/chat/providers/messages_notifier.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

namespace kv {

// The state of the poll form, for a new poll or for the creator's edit of one: the question, the
// option fields (two to start, at most six added by hand), the four switches with the deadline, the
// summary line, the votes warning and the checks of a submit. It reads and writes nothing.
class CreatePollForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool editMode READ editMode NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY formChanged)
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY formChanged)
    Q_PROPERTY(QStringList options READ options NOTIFY optionsChanged)
    Q_PROPERTY(bool canAddOption READ canAddOption NOTIFY optionsChanged)
    Q_PROPERTY(bool multipleChoice READ multipleChoice WRITE setMultipleChoice NOTIFY formChanged)
    Q_PROPERTY(bool anonymous READ anonymous WRITE setAnonymous NOTIFY formChanged)
    Q_PROPERTY(bool allowAddOptions READ allowAddOptions WRITE setAllowAddOptions NOTIFY formChanged)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY formChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY formChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY formChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY formChanged)
    Q_PROPERTY(QString error READ error NOTIFY formChanged)

public:
    static constexpr int kMaxAddedFields = 6;

    explicit CreatePollForm(QObject *parent = nullptr);

    // Edit mode: the poll's texts and settings, and how many vote rows it has.
    void load(const Poll &poll, int existingVotes);

    bool editMode() const { return m_edit; }
    QString title() const;
    QString submitLabel() const;
    const QString &question() const { return m_question; }
    void setQuestion(const QString &q);
    const QStringList &options() const { return m_options; }
    bool canAddOption() const { return m_options.size() < kMaxAddedFields; }
    bool multipleChoice() const { return m_multipleChoice; }
    void setMultipleChoice(bool v);
    bool anonymous() const { return m_anonymous; }
    void setAnonymous(bool v);
    bool allowAddOptions() const { return m_allowAddOptions; }
    void setAllowAddOptions(bool v);
    bool hasExpiry() const { return m_expiresAt.has_value(); }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    QString expiryText() const;
    QString summary() const;
    QString warning() const;
    const QString &error() const { return m_error; }

    Q_INVOKABLE void setOption(int index, const QString &text);
    Q_INVOKABLE void addOption();
    // Only fields from the third on can be removed.
    Q_INVOKABLE void removeOption(int index);
    Q_INVOKABLE bool canRemove(int index) const { return index >= 2 && index < m_options.size(); }

    // The deadline, picked on the Vietnam wall clock: where the picker opens and its range of days,
    // the picked fields taken as Vietnam time, and the switch turned off.
    Q_INVOKABLE QDateTime pickerStart() const;
    Q_INVOKABLE QDateTime pickerFirstDay() const;
    Q_INVOKABLE QDateTime pickerLastDay() const;
    Q_INVOKABLE void takePickedExpiry(const QDateTime &picked);
    Q_INVOKABLE void clearExpiry();

    // Checks the form: on success the draft is kept (draft()) and true is answered; otherwise the error
    // shows and the form stays.
    Q_INVOKABLE bool submit();
    const std::optional<PollDraft> &draft() const { return m_draft; }

Q_SIGNALS:
    void formChanged();
    void optionsChanged();

private:
    bool m_edit = false;
    int m_existingVotes = 0;
    QString m_question;
    QStringList m_options{QString(), QString()};
    bool m_multipleChoice = false;
    bool m_anonymous = false;
    bool m_allowAddOptions = true;
    std::optional<QDateTime> m_expiresAt;
    QString m_error;
    std::optional<PollDraft> m_draft;
};

} // namespace kv
