/*
 * Keeps the state behind the extension request sheet, opens that sheet and registers it for the
 * program. Picks and reason edits change the fields and emit changed(), while the validity getters
 * compute from those fields and the clock when read. submit() stores the result, and show()
 * collects it once the sheet has closed with a true answer. The order matters: without an accepted
 * submit() there is no result to hand back.
 */
#include "features/tasks/sections/extension_request_form.h"

#include "features/tasks/sections/deadline_texts.h"
#include "widgets/state_sheet.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QPointer>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts a surrogate pair as one character, where QString::size() counts two: "a" plus one emoji
// outside the basic plane is 3 code units but 2 characters. A lone surrogate still counts as one.
qsizetype characters(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace

ExtensionRequestForm::ExtensionRequestForm(std::optional<QDateTime> currentDue, QObject *parent)
    : QObject(parent), m_currentDue(std::move(currentDue))
{
}

// With now at 12:00, a due of 15:00 gives 15:00, so "+1 giờ" means 16:00; a due of 10:00 has
// passed and gives 12:00, so the same step means 13:00.
QDateTime ExtensionRequestForm::baseline() const
{
    const QDateTime now = clock().now();
    if (m_currentDue && *m_currentDue > now)
        return *m_currentDue;
    return now;
}

QString ExtensionRequestForm::currentDueText() const
{
    return m_currentDue ? u"Hạn hiện tại: "_s + fmtDueShort(*m_currentDue) : QString();
}

QString ExtensionRequestForm::newDueText() const
{
    return m_newDue ? u"Hạn mới: "_s + fmtDueShort(*m_newDue) : QString();
}

bool ExtensionRequestForm::tooEarly() const
{
    // A due equal to the baseline is too early as well. Once the baseline is the clock, a choice
    // that was valid can become too early while the sheet stays open.
    return m_newDue && !(*m_newDue > baseline());
}

QString ExtensionRequestForm::tooEarlyText() const
{
    return u"Hạn mới phải sau "_s + fmtDueShort(baseline());
}

QString ExtensionRequestForm::counterText() const
{
    // Counts the untrimmed reason, the same measure setReason() applies to its limit.
    return QString::number(characters(m_reason)) + u"/"_s + QString::number(kReasonMax);
}

bool ExtensionRequestForm::canSubmit() const
{
    return m_newDue && !tooEarly() && !m_reason.trimmed().isEmpty();
}

QString ExtensionRequestForm::quickLabel(int index)
{
    static const QStringList labels{u"+1 giờ"_s, u"+3 giờ"_s, u"+1 ngày"_s, u"+2 ngày"_s};
    return index >= 0 && index < labels.size() ? labels.at(index) : QString();
}

qint64 ExtensionRequestForm::quickSeconds(int index)
{
    static const qint64 seconds[] = {3600, 3 * 3600, 24 * 3600, 48 * 3600};
    // The bound here, the order of the labels and the upper limit in pickQuick() must change
    // together with this array.
    return index >= 0 && index < 4 ? seconds[index] : 0;
}

void ExtensionRequestForm::pickQuick(int index)
{
    if (index < 0 || index > 3)
        return;
    m_quick = index;
    // The due is fixed at the moment of the pick; it does not move on with the clock afterwards.
    m_newDue = baseline().addSecs(quickSeconds(index));
    Q_EMIT changed();
}

QVariant ExtensionRequestForm::pickerStart() const
{
    if (m_newDue)
        return *m_newDue;
    if (m_currentDue)
        return *m_currentDue;
    return QVariant();
}

void ExtensionRequestForm::applyPicked(const QVariant &answer)
{
    if (!answer.isValid() || answer.isNull())
        return;
    // Strings are handled before the date conversion, because QVariant can also convert text to a
    // date. Any string but "clear" changes nothing.
    if (answer.typeId() == QMetaType::QString) {
        if (answer.toString() != u"clear")
            return;
        m_newDue.reset();
        m_quick = -1;
        Q_EMIT changed();
        return;
    }
    const QDateTime picked = answer.toDateTime();
    if (!picked.isValid())
        return;
    m_newDue = picked;
    // No quick step with a due set is what makes customSelected() true.
    m_quick = -1;
    Q_EMIT changed();
}

bool ExtensionRequestForm::setReason(const QString &text)
{
    if (characters(text) > kReasonMax)
        return false;
    if (text != m_reason) {
        m_reason = text;
        Q_EMIT changed();
    }
    return true;
}

bool ExtensionRequestForm::submit()
{
    if (!canSubmit()) {
        // The passing of time emits no signal by itself, so this makes the views read the validity
        // again.
        Q_EMIT changed();
        return false;
    }
    m_result = ExtensionRequest{*m_newDue, m_reason.trimmed()};
    return true;
}

QCoro::Task<std::optional<ExtensionRequest>> TaskExtensionSheet::show(QObject *context, std::optional<QDateTime> currentDue)
{
    auto *form = new ExtensionRequestForm(std::move(currentDue));
    QPointer<ExtensionRequestForm> guard(form);
    QVariantMap options{{u"isScrollControlled"_s, true}, {u"useSafeArea"_s, true}};
    const QUrl body(u"qrc:/Kestrovane/Tasks/sections/ExtensionRequestSheet.qml"_s);
    // The form is read after the sheet closes, so this function keeps it and deletes it below. The
    // guard covers a form destroyed during the wait, which ends as no request.
    QCoro::Task<QVariant> shown = showStateSheet(context, body, form, options, SheetState::CallerKeeps);
    const QVariant answer = co_await std::move(shown);
    std::optional<ExtensionRequest> request;
    if (guard) {
        if (answer.toBool())
            request = guard->result();
        guard->deleteLater();
    }
    co_return request;
}

namespace {

// The sheet serves every caller of the program once the task views are linked in.
void installExtensionSheet()
{
    // Static, so the registered pointer stays valid after this function returns.
    static TaskExtensionSheet sheet;
    // A sheet registered earlier is kept.
    if (!extensionRequestSheet())
        setExtensionRequestSheet(&sheet);
}

} // namespace

} // namespace kv

// The startup macro pastes the function's name into new identifiers, so it needs an unqualified
// name and cannot take kv::installExtensionSheet. Qt runs it when the application object is
// created.
static void installTaskExtensionSheet()
{
    kv::installExtensionSheet();
}
Q_COREAPP_STARTUP_FUNCTION(installTaskExtensionSheet)
