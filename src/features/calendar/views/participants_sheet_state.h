#pragma once

// The participants picker sheet's state: the people ticked so far (in ticking order) and the
// searchable list of everyone who may be invited (not the signed-in user, disabled accounts or bots).

#include "models/people_index.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <vector>

namespace kv {

class ParticipantsSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList people READ people NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString doneText READ doneText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)

public:
    explicit ParticipantsSheetState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    // [{id, name, avatarUrl, department, selected}] after the search.
    QVariantList people() const;
    // "Chưa chọn ai", "Đã chọn 3 người".
    QString countText() const;
    // "Xong (3)".
    QString doneText() const;
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    const QList<MiniProfile> &picked() const { return m_picked; }
    // The rows the search keeps, for benchmarks and tests.
    int shownCount() const { return int(filterPeople(m_people, m_query).size()); }

    // The people chosen so far: [{id, displayName, avatarUrl, role}].
    Q_INVOKABLE void start(const QVariantList &picked);
    void setPeople(const QList<Profile> &profiles, const QHash<QString, QString> &departments, const QString &me);
    Q_INVOKABLE void setQuery(const QString &text);
    // Unticks a ticked person, else ticks them at the end.
    Q_INVOKABLE void toggle(const QString &userId);
    // The ticked people as start() takes them, in ticking order.
    Q_INVOKABLE QVariantList result() const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    QList<Profile> m_profiles;
    QHash<QString, QString> m_departments;
    QString m_me;
    QList<PickablePerson> m_people;
    QList<MiniProfile> m_picked;
    QString m_query;
    bool m_loading = true;
    bool m_failed = false;
};

QVariantList miniProfilesToVariant(const QList<MiniProfile> &people);
QList<MiniProfile> miniProfilesFromVariant(const QVariantList &list);

} // namespace kv
