#pragma once

#include "state/provider.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kv {

// What the three card action bars share: the card's message, the record the bar acts on, its buttons
// (the card's list: action, label, style, icon, enabled), one action at a time (`busy`, the `running`
// button's index or -1), and the local metadata patch that shows the answer at once. Every wait in a
// bar is followed by a check that the bar still exists; a bar gone by then patches and shows nothing.
class CardActionBar : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(CardActionBar)
    QML_UNCREATABLE("One of DeadlineActionBar, LeaveActionBar, DutyActionBar")
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY inputChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY inputChanged)
    Q_PROPERTY(QVariantList buttons READ buttons WRITE setButtons NOTIFY inputChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(int running READ running NOTIFY stateChanged)

public:
    explicit CardActionBar(QObject *parent = nullptr) : QObject(parent) {}

    // The provider container whose chat lists get the patch: the window's, found when the view is
    // complete (tests attach their own).
    void attach(ProviderContainer *container) { m_container = container; }
    void classBegin() override {}
    void componentComplete() override;

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &v);
    const QString &messageId() const { return m_messageId; }
    void setMessageId(const QString &v);
    const QString &target() const { return m_target; }
    void setTarget(const QString &v);
    const QVariantList &buttons() const { return m_buttons; }
    void setButtons(const QVariantList &v);
    bool busy() const { return m_busy; }
    int running() const { return m_running; }

    // Runs the button's action; nothing while busy, for a disabled button or an unknown index.
    Q_INVOKABLE void run(int index);

    // The code of an action call; an exception from it becomes "error" (logged), never escaping.
    static QCoro::Task<QString> guardedCode(std::function<QCoro::Task<QString>()> call);

Q_SIGNALS:
    void inputChanged();
    void stateChanged();

protected:
    // The bar's own steps for the action, started once `busy` is set. They end with finish().
    virtual void start(const QString &action) = 0;
    // Whether the bar can act at all (a record to act on).
    virtual bool ready() const { return !m_target.isEmpty(); }

    void finish();

    // Merges `patch` into the card's message in the loaded list of its chat.
    void patchMessage(const QJsonObject &patch);
    static void showAuto(const QString &text);
    static void showInfo(const QString &text);

private:
    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    QString m_messageId;
    QString m_target;
    QVariantList m_buttons;
    bool m_busy = false;
    int m_running = -1;
};

} // namespace kv
