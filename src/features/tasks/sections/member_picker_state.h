#pragma once

#include "features/tasks/form/people_models.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kv {

// "Chọn thành viên" / "Chọn người giao việc": a searchable multi-select over the candidates (no bots, no
// disabled accounts). The selection starts as the current ids in their order; a pick is appended, an unpick
// removed. People selected but not listed (a disabled member) stay selected and are counted in "Xong (N)".
class MemberPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the properties card")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(kv::PeoplePickModel *people READ people CONSTANT)
    Q_PROPERTY(QStringList selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY selectedChanged)

public:
    MemberPickerState(const QList<Profile> &profiles, QStringList selected, QString title, QObject *parent = nullptr);

    const QString &title() const { return m_title; }
    PeoplePickModel *people() const { return m_people; }
    const QStringList &selected() const { return m_selected; }
    QString doneText() const;

    Q_INVOKABLE void toggle(const QString &id);

Q_SIGNALS:
    void selectedChanged();

private:
    QString m_title;
    PeoplePickModel *m_people;
    QStringList m_selected;
};

} // namespace kv
