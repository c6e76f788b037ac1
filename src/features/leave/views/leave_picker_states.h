#pragma once

// The leave form's three sheets: the type list, the approver pool and the handover search.

#include "features/leave/pickers/leave_people.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <vector>

namespace kv {

// The type sheet: [{title, rows: [{code, label, icon, selected}]}] with the groups' titles upper-cased.
class LeaveTypeSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)

public:
    explicit LeaveTypeSheetState(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void start(const QString &current);
    QVariantList groups() const;

Q_SIGNALS:
    void changed();

private:
    QString m_current;
};

// A people sheet's rows: [{id, displayName, avatarUrl, role, subtitle, selected}].
class LeavePeopleSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    enum Kind { Approver, Handover };
    Q_ENUM(Kind)
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit LeavePeopleSheetState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    // Starts the sheet: which people, and the id chosen now.
    Q_INVOKABLE void start(int kind, const QString &currentId);
    Q_INVOKABLE void setQuery(const QString &text);
    int status() const { return m_status; }
    QVariantList rows() const;

Q_SIGNALS:
    void changed();

private:
    void subscribe();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    int m_kind = -1;
    QString m_current;
    QString m_query;
    int m_status = Loading;
    QString m_me;
    QList<MiniProfile> m_pool;
    QList<Profile> m_profiles;
    QHash<QString, QString> m_departments;
};

} // namespace kv
