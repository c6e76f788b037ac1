#pragma once

// The leave detail page's state: the request as the page shows it, whether the user may decide or
// withdraw it, and those writes.

#include "features/leave/models/leave_request.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

// The information rows of a request: [{icon, label, value}].
QVariantList leaveDetailRows(const LeaveRequest &request);
// The approver of a pending request.
bool leaveMayDecide(const LeaveRequest &request, const QString &me);
// The requester of a pending request, or of an approved one that has not started yet.
bool leaveMayWithdraw(const LeaveRequest &request, const QString &me, const QDateTime &now);

class LeaveDetailState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(int tone READ tone NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool mayDecide READ mayDecide NOTIFY changed)
    Q_PROPERTY(bool mayWithdraw READ mayWithdraw NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    enum Status { Loading, Failed, Missing, Loaded };
    Q_ENUM(Status)

    explicit LeaveDetailState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    QString requestId() const { return m_requestId; }
    void setRequestId(const QString &id);
    int status() const { return m_status; }
    QString typeLabel() const { return m_request ? m_request->typeLabel() : QString(); }
    QString typeIcon() const;
    QString statusLabel() const { return m_request ? m_request->statusLabel() : QString(); }
    // 0 approved, 1 rejected, 2 cancelled, 3 pending.
    int tone() const;
    QVariantList rows() const { return m_request ? leaveDetailRows(*m_request) : QVariantList(); }
    bool mayDecide() const;
    bool mayWithdraw() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void approve();
    // The note from the rejection dialog (trimmed, possibly empty).
    Q_INVOKABLE void reject(const QString &note);
    // Asks with the confirm dialog ("Giữ đơn" keeps it), then withdraws.
    Q_INVOKABLE void askWithdraw();

Q_SIGNALS:
    void requestIdChanged();
    void changed();
    // A refusal or failure: the error toast.
    void failed(const QString &message);

private:
    void subscribe();
    QCoro::Task<> runDecide(QString id, bool approve, std::optional<QString> note);
    QCoro::Task<> runWithdraw(QString id);

    ProviderContainer *m_container = nullptr;
    QString m_requestId;
    std::vector<ProviderSubscription> m_subs;
    int m_status = Loading;
    std::optional<LeaveRequest> m_request;
    QString m_me;
    bool m_busy = false;
};

} // namespace kv
