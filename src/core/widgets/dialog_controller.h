#pragma once

#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace kv {

struct ConfirmOptions
{
    QString cancelLabel = QStringLiteral("Huỷ");
    bool destructive = false;
    QString icon = QStringLiteral("error"); // an exclamation mark in a circle
};

// The shared confirm dialog. Screens and C++ code ask through this singleton; the DialogHost in the
// root overlay shows one ConfirmDialog per request and answers it. The answer is true only when the
// confirm button was pressed: cancel, a tap outside, Escape, a host going away or no host at all
// give false.
class DialogController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasHost READ hasHost NOTIFY hostsChanged)

public:
    static DialogController *instance();
    static DialogController *create(QQmlEngine *, QJSEngine *);
    explicit DialogController(QObject *parent); // see ToastController: QML uses instance()

    // C++: the callback runs exactly once with the answer. Returns the request id.
    int showAppConfirm(const QString &confirmLabel, const QString &message, const QString &title,
                       const ConfirmOptions &options, std::function<void(bool)> onAnswer);
    // C++ coroutine form.
    QCoro::Task<bool> confirm(QString confirmLabel, QString message, QString title,
                              ConfirmOptions options = {});

    // QML: options {cancelLabel, destructive, icon}; onAnswer(bool) runs exactly once.
    Q_INVOKABLE int showAppConfirm(const QString &confirmLabel, const QString &message, const QString &title,
                                   const QVariantMap &options = {}, const QJSValue &onAnswer = {});

    // The host's side.
    Q_INVOKABLE void answerConfirm(int id, bool confirmed);
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    bool hasHost() const { return m_hosts > 0; }
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    // request: {id, confirmLabel, message, title, cancelLabel, destructive, icon}
    void confirmRequested(int id, const QVariantMap &request);
    void confirmAnswered(int id, bool confirmed);
    void hostsChanged();

private:
    QMap<int, std::function<void(bool)>> m_pending;
    int m_nextId = 1;
    int m_hosts = 0;
};

} // namespace kv
