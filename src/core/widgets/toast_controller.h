#pragma once

#include "utils/clock.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace kv {

// Toasts and the global snack bar: what is on screen and for how long. The QML hosts (ToastHost and
// GlobalSnackHost, both inside KitOverlay) only draw this state; screens call the `showApp…`
// invokables of the `ToastController` singleton and C++ code calls the same object.
//
// One toast at a time: a new toast replaces the one on screen at once, without its exit motion, and
// the replaced toast's late dismissal never touches the new one.
class ToastController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool visible READ isVisible NOTIFY toastChanged)
    Q_PROPERTY(bool closing READ isClosing NOTIFY toastChanged)
    Q_PROPERTY(QString message READ message NOTIFY toastChanged)
    Q_PROPERTY(kv::ToastController::ToastType type READ type NOTIFY toastChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY toastChanged)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY toastChanged)
    Q_PROPERTY(int serial READ serial NOTIFY toastChanged)
    Q_PROPERTY(bool hasHost READ hasHost NOTIFY hostsChanged)

    Q_PROPERTY(bool snackVisible READ isSnackVisible NOTIFY snackChanged)
    Q_PROPERTY(QString snackMessage READ snackMessage NOTIFY snackChanged)
    Q_PROPERTY(int snackSerial READ snackSerial NOTIFY snackChanged)

public:
    enum ToastType { Success, Error, Info };
    Q_ENUM(ToastType)

    static constexpr int kMotionMs = 220;
    static constexpr int kShortMs = 1600;
    static constexpr int kErrorMs = 2600;
    static constexpr int kActionMs = 4000;
    static constexpr int kSnackMs = 3000;

    // Display time: 2.6 s for an error (with or without an action), 4 s with an action, else 1.6 s.
    static int durationFor(ToastType type, bool hasAction);

    static ToastController *instance();
    static ToastController *create(QQmlEngine *, QJSEngine *);

    // C++ callers.
    void showAppToast(const QString &message, ToastType type, const QString &actionLabel,
                      std::function<void()> onAction);
    void showAppSuccess(const QString &message, const QString &actionLabel, std::function<void()> onAction);

    // QML callers (and C++ callers without an action). A toast gets an action only with a label.
    Q_INVOKABLE void showAppToast(const QString &message, kv::ToastController::ToastType type,
                                  const QString &actionLabel = {}, const QJSValue &onAction = {});
    Q_INVOKABLE void showAppSuccess(const QString &message, const QString &actionLabel = {},
                                    const QJSValue &onAction = {});
    Q_INVOKABLE void showAppError(const QString &message);
    Q_INVOKABLE void showAppInfo(const QString &message);
    // For service results that come back as free text: error when it reads like one, else success.
    Q_INVOKABLE void showAppAuto(const QString &message);
    // A floating snack bar with the message for 3 s, replacing the one shown; nothing without a host.
    Q_INVOKABLE void showGlobalSnack(const QString &message);

    // The banner's own gestures.
    Q_INVOKABLE void close();                    // tap, timer: run the exit motion, then remove
    Q_INVOKABLE void triggerAction();            // close, then run the action
    Q_INVOKABLE void fling(qreal velocityY);     // closes only on an upward fling (velocity < 0)
    Q_INVOKABLE void hideSnack();

    // The overlay that draws toasts, and the root messenger for the snack bar. Without a host a
    // toast shows nothing, as a screen without an overlay would.
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    Q_INVOKABLE void attachMessenger();
    Q_INVOKABLE void detachMessenger();

    bool isVisible() const { return m_visible; }
    bool isClosing() const { return m_closing; }
    QString message() const { return m_message; }
    ToastType type() const { return m_type; }
    QString actionLabel() const { return m_actionLabel; }
    int durationMs() const { return m_durationMs; }
    int serial() const { return m_serial; }
    bool hasHost() const { return m_hosts > 0; }
    bool isSnackVisible() const { return m_snackVisible; }
    QString snackMessage() const { return m_snackMessage; }
    int snackSerial() const { return m_snackSerial; }

    // Not default-constructible on purpose: QML then takes the process-wide instance() through
    // create() rather than building its own. Tests build private ones with a null parent.
    explicit ToastController(QObject *parent);

Q_SIGNALS:
    void toastChanged();
    void snackChanged();
    void hostsChanged();

private:
    void dismiss(int serial);

    bool m_visible = false;
    bool m_closing = false;
    QString m_message;
    ToastType m_type = Success;
    QString m_actionLabel;
    std::function<void()> m_action;
    int m_durationMs = 0;
    int m_serial = 0;
    int m_hosts = 0;
    Timer m_displayTimer;
    Timer m_exitTimer;

    int m_messengers = 0;
    bool m_snackVisible = false;
    QString m_snackMessage;
    int m_snackSerial = 0;
    Timer m_snackTimer;
};

} // namespace kv
