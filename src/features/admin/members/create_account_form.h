#pragma once

#include "state/provider.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The "Tạo tài khoản mới" dialog's decisions: name and e-mail must hold more than blanks and the
// password anything at all; one request at a time; the server's refusal shows in the dialog with the
// fields kept; a created account reloads the people and closes the dialog.
class CreateAccountForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    explicit CreateAccountForm(QObject *parent = nullptr);

    void attach(ProviderContainer *container) { m_container = container; }
    bool busy() const { return m_busy; }
    const QString &errorText() const { return m_errorText; }

    // role: "member" or "admin".
    Q_INVOKABLE void submit(const QString &displayName, const QString &email, const QString &password,
                            const QString &role);
    QCoro::Task<> run(QString displayName, QString email, QString password, QString role);

Q_SIGNALS:
    void busyChanged();
    void errorTextChanged();
    void created();

private:
    void setError(const QString &text);

    ProviderContainer *m_container = nullptr;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace kv
