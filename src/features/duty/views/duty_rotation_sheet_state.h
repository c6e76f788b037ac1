#pragma once

// The rotation picker sheet's state: the working weekday assignments (1 Monday … 6 Saturday), the
// overview of the six weekdays and the searchable people list of the weekday being picked.

#include "models/people_index.h"
#include "state/provider.h"

#include <QMap>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <vector>

namespace kv {

class DutyRotationSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int picking READ picking NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QVariantList weekdays READ weekdays NOTIFY changed)
    Q_PROPERTY(QVariantList people READ people NOTIFY changed)
    Q_PROPERTY(bool showClear READ showClear NOTIFY changed)
    Q_PROPERTY(QString clearSubtitle READ clearSubtitle NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString pickingLabel READ pickingLabel NOTIFY changed)

public:
    explicit DutyRotationSheetState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    // 0 in the overview, else the weekday being picked.
    int picking() const { return m_picking; }
    QString title() const;
    QString subtitle() const;
    // [{weekday, label, name ("Chưa chọn"), avatarUrl, assigned}] for weekdays 1–6.
    QVariantList weekdays() const;
    // [{id, name, avatarUrl, department, selected}] of the weekday being picked, after the search.
    QVariantList people() const;
    bool showClear() const;
    QString clearSubtitle() const;
    QString countText() const;
    bool canFinish() const { return !m_assign.isEmpty(); }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString pickingLabel() const;
    const QMap<int, MiniProfile> &assignments() const { return m_assign; }

    // The assignments to start from: [{weekday, id, displayName, avatarUrl, role}].
    Q_INVOKABLE void start(const QVariantList &assignments);
    // The people to list and their departments (normally from the profile providers).
    void setPeople(const QList<Profile> &profiles, const QHash<QString, QString> &departments);
    Q_INVOKABLE void openWeekday(int weekday);
    Q_INVOKABLE void backToOverview();
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void assign(const QString &userId);
    Q_INVOKABLE void clearWeekday();
    // The assignments as start() takes them, in weekday order.
    Q_INVOKABLE QVariantList result() const;

Q_SIGNALS:
    void changed();

private:
    void rebuildPeople();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    QList<Profile> m_profiles;
    QHash<QString, QString> m_departments;
    QList<PickablePerson> m_people;
    QMap<int, MiniProfile> m_assign;
    int m_picking = 0;
    QString m_query;
    bool m_loading = true;
    bool m_failed = false;
};

// The assignments as views and sheets pass them ([{weekday, id, displayName, avatarUrl, role}]).
QVariantList weekdayAssignmentsToVariant(const QMap<int, MiniProfile> &assign);
QMap<int, MiniProfile> weekdayAssignmentsFromVariant(const QVariantList &list);

} // namespace kv
