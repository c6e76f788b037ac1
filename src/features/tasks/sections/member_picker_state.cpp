/*
 * Keeps the ordered ids of a people picker and hands them to the list model at the start and after
 * each toggle, so that the marks and the count agree.
 */
#include "features/tasks/sections/member_picker_state.h"

namespace kv {

using namespace Qt::Literals::StringLiterals;

MemberPickerState::MemberPickerState(const QList<Profile> &profiles, QStringList selected, QString title, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_people(new PeoplePickModel(this)), m_selected(std::move(selected))
{
    m_people->setCandidates(std::make_shared<PeopleCandidates>(profiles));
    m_people->setChosen(m_selected);
}

QString MemberPickerState::doneText() const
{
    return u"Xong ("_s + QString::number(m_selected.size()) + u")"_s;
}

void MemberPickerState::toggle(const QString &id)
{
    if (id.isEmpty())
        return;
    if (m_selected.contains(id))
        m_selected.removeAll(id);
    else
        m_selected.append(id);
    // The model is updated before the signal, so listeners find both in step.
    m_people->setChosen(m_selected);
    Q_EMIT selectedChanged();
}

} // namespace kv
