/*
 * Keeps what the user enters into a poll form and turns it into a draft on submit. Texts are held
 * as typed; trimming and dropping blank options happen only in submit, which either sets an error
 * or fills the draft that the caller then reads. The list of option fields is announced by
 * optionsChanged and the other values by formChanged, so editing the question or a switch does not
 * refresh the option fields. Deadlines are picked as local date-time fields but stored as Vietnam
 * time.
 */
#include "features/chat/polls/create_poll_form.h"

#include "features/chat/polls/poll_time.h"
#include "utils/clock.h"

namespace kv {

using namespace Qt::Literals::StringLiterals;

CreatePollForm::CreatePollForm(QObject *parent) : QObject(parent) {}

void CreatePollForm::load(const Poll &poll, int existingVotes)
{
    m_edit = true;
    m_existingVotes = std::max(0, existingVotes);
    m_question = poll.question();
    m_options.clear();
    for (const PollOption &o : poll.options())
        m_options.append(o.text());
    // The form needs its two fixed fields, since canRemove refuses indexes 0 and 1; a poll with
    // one option gets a blank second one.
    while (m_options.size() < 2)
        m_options.append(QString());
    m_multipleChoice = poll.multipleChoice();
    m_anonymous = poll.anonymous();
    m_allowAddOptions = poll.allowAddOptions();
    m_expiresAt = poll.expiresAt();
    Q_EMIT optionsChanged();
    Q_EMIT formChanged();
}

QString CreatePollForm::title() const
{
    return m_edit ? u"Sửa bình chọn"_s : u"Tạo bình chọn"_s;
}

QString CreatePollForm::submitLabel() const
{
    return m_edit ? u"Lưu thay đổi"_s : u"Tạo bình chọn"_s;
}

void CreatePollForm::setQuestion(const QString &q)
{
    if (q == m_question)
        return;
    m_question = q;
    Q_EMIT formChanged();
}

void CreatePollForm::setMultipleChoice(bool v)
{
    if (v == m_multipleChoice)
        return;
    m_multipleChoice = v;
    Q_EMIT formChanged();
}

void CreatePollForm::setAnonymous(bool v)
{
    if (v == m_anonymous)
        return;
    m_anonymous = v;
    Q_EMIT formChanged();
}

void CreatePollForm::setAllowAddOptions(bool v)
{
    if (v == m_allowAddOptions)
        return;
    m_allowAddOptions = v;
    Q_EMIT formChanged();
}

QString CreatePollForm::expiryText() const
{
    return m_expiresAt ? poll_time::longText(*m_expiresAt) : QString();
}

QString CreatePollForm::summary() const
{
    QString s = u"Người tham gia có thể chọn "_s + (m_multipleChoice ? u"nhiều"_s : u"một"_s) + u" đáp án."_s;
    if (m_anonymous)
        s += u" Phiếu bầu ẩn danh."_s;
    if (m_allowAddOptions)
        s += u" Mọi người được thêm lựa chọn của riêng mình."_s;
    return s;
}

QString CreatePollForm::warning() const
{
    if (!m_edit || m_existingVotes <= 0)
        return {};
    return u"Bình chọn đã có "_s + QString::number(m_existingVotes)
           + u" phiếu. Sửa hoặc xoá một lựa chọn sẽ xoá luôn phiếu đã bầu cho lựa chọn đó."_s;
}

void CreatePollForm::setOption(int index, const QString &text)
{
    // The text lives in its field; no change signal, so the field keeps its cursor.
    if (index >= 0 && index < m_options.size())
        m_options[index] = text;
}

void CreatePollForm::addOption()
{
    if (!canAddOption())
        return;
    m_options.append(QString());
    // The list read after this signal already holds the typed texts, because setOption stored them
    // silently.
    Q_EMIT optionsChanged();
}

void CreatePollForm::removeOption(int index)
{
    if (!canRemove(index))
        return;
    m_options.removeAt(index);
    Q_EMIT optionsChanged();
}

QDateTime CreatePollForm::pickerStart() const
{
    return poll_time::pickerStart(clock().now());
}

QDateTime CreatePollForm::pickerFirstDay() const
{
    return QDateTime(poll_time::firstPickDay(clock().now()), QTime(0, 0));
}

QDateTime CreatePollForm::pickerLastDay() const
{
    return QDateTime(poll_time::lastPickDay(clock().now()), QTime(23, 59));
}

void CreatePollForm::takePickedExpiry(const QDateTime &picked)
{
    if (!picked.isValid())
        return;
    // Only the wall-clock fields count: 20:00 picked on a machine set to UTC is read as 20:00 in
    // Vietnam, which is 13:00 UTC, and not shifted to 03:00 the next day.
    const QDateTime local = picked.toLocalTime();
    m_expiresAt = poll_time::fromVietnamWall(local.date(), local.time());
    Q_EMIT formChanged();
}

void CreatePollForm::clearExpiry()
{
    if (!m_expiresAt)
        return;
    m_expiresAt.reset();
    Q_EMIT formChanged();
}

bool CreatePollForm::submit()
{
    const QString question = m_question.trimmed();
    QStringList kept;
    for (const QString &o : std::as_const(m_options))
        if (!o.trimmed().isEmpty())
            kept.append(o.trimmed());
    // The question is checked before the options, so one error shows at a time. Options of " Yes
    // ", "" and "No" leave two entries and pass; equal texts are not merged and count separately.
    if (question.isEmpty())
        m_error = u"Vui lòng nhập câu hỏi"_s;
    else if (kept.size() < 2)
        m_error = u"Cần ít nhất 2 lựa chọn hợp lệ"_s;
    else
        m_error.clear();
    if (!m_error.isEmpty()) {
        Q_EMIT formChanged();
        return false;
    }
    m_draft = PollDraft{question, kept, m_multipleChoice, m_anonymous, m_allowAddOptions, m_expiresAt};
    // Signalled on success too, because an earlier error may just have been cleared.
    Q_EMIT formChanged();
    return true;
}

} // namespace kv
