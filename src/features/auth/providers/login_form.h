#pragma once

#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace kv {

class AuthController;
class SavedAccountsNotifier;

// The state of the login page's form: the two fields, the password's visibility, the remember flag,
// the error box, the busy flag and the saved account that last filled the form ("picked"). One per
// shown page (an auto-disposed provider the page watches); nothing of it is kept beyond the page.
//
// The fields are plain properties the page's text fields bind to. Any change of either field (a
// value written through the property, or touched() for a cursor or selection move) clears the picked
// account, so a failed sign-in only counts against a saved password that was really used as filled in.
class LoginForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordVisible READ isPasswordVisible WRITE setPasswordVisible NOTIFY passwordVisibleChanged)
    Q_PROPERTY(bool remember READ remember WRITE setRemember NOTIFY rememberChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString pickedUserId READ pickedUserId NOTIFY pickedUserIdChanged)

public:
    static QString blankFieldsMessage();      // "Vui lòng nhập tên đăng nhập và mật khẩu"
    static QString stalePasswordMessage();    // "Mật khẩu đã lưu không còn đúng — vui lòng nhập lại"
    static QString noSavedPasswordMessage();  // "Chưa lưu mật khẩu cho tài khoản này — nhập lại giúp mình nhé"
    // Whether a sign-in answer says the identifier or password is wrong. Only these answers make a
    // picked account's saved password stale: a connection failure or a locked account keeps it.
    static bool isWrongCredentials(const QString &message);

    LoginForm(std::shared_ptr<AuthController> auth, std::shared_ptr<SavedAccountsNotifier> saved,
              QObject *parent = nullptr);
    ~LoginForm() override;

    const QString &identifier() const { return m_identifier; }
    const QString &password() const { return m_password; }
    bool isPasswordVisible() const { return m_passwordVisible; }
    bool remember() const { return m_remember; }
    bool isBusy() const { return m_busy; }
    const QString &errorText() const { return m_errorText; }
    const QString &pickedUserId() const { return m_pickedUserId; }

    void setIdentifier(const QString &text);
    void setPassword(const QString &text);
    void setPasswordVisible(bool visible);
    void setRemember(bool remember);

    // The sign-in: the identifier trimmed, the password as typed. Blank fields set the blank-fields
    // message and send nothing. While a sign-in runs (this form's or the controller's) nothing starts.
    // True when a sign-in was started.
    Q_INVOKABLE bool submit();
    // Fills the form from a saved account, then marks it picked (an unknown id does nothing).
    Q_INVOKABLE void pickAccount(const QString &userId);
    // A field's cursor or selection moved: the form no longer holds what the picked account filled in.
    Q_INVOKABLE void touched() { clearPicked(); }
    Q_INVOKABLE void togglePasswordVisible() { setPasswordVisible(!m_passwordVisible); }
    // Forgets a saved account (the list reloads); the form is left alone.
    Q_INVOKABLE void forgetAccount(const QString &userId);

    // The sign-in itself, for callers that wait for it. Completes after the form has settled.
    QCoro::Task<> signIn(QString identifier, QString password, bool remember, QString picked);

Q_SIGNALS:
    void identifierChanged();
    void passwordChanged();
    void passwordVisibleChanged();
    void rememberChanged();
    void busyChanged();
    void errorTextChanged();
    void pickedUserIdChanged();

private:
    void clearPicked();
    void setPicked(const QString &userId);
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    std::shared_ptr<AuthController> m_auth;
    QPointer<SavedAccountsNotifier> m_saved;
    std::shared_ptr<SavedAccountsNotifier> m_savedHold;
    QString m_identifier;
    QString m_password;
    bool m_passwordVisible = false;
    bool m_remember = true;
    bool m_busy = false;
    QString m_errorText;
    QString m_pickedUserId;
};

// The login page's form, created when the page is shown and disposed with it.
extern const Provider<LoginForm> loginFormProvider;

} // namespace kv
