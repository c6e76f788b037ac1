#include "app_tool_tip.h"

#include <QEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariant>

namespace kv {

namespace {

// One component per engine, kept by the engine: every tooltip of a window makes its popup from it.
QQmlComponent *popupComponent(QQmlEngine *engine)
{
    static const QString name = QStringLiteral("kv-app-tool-tip-popup");
    if (auto *found = engine->findChild<QQmlComponent *>(name, Qt::FindDirectChildrenOnly))
        return found;
    auto *component = new QQmlComponent(engine, engine);
    component->setObjectName(name);
    component->setData("import Kestrovane.Widgets\nAppToolTipPopup {}\n", QUrl(QStringLiteral("qrc:/kestrovane/app_tool_tip.qml")));
    return component;
}

} // namespace

AppToolTip::AppToolTip(QObject *parent) : QObject(parent) {}

QQuickItem *AppToolTip::parentItem() const
{
    return qobject_cast<QQuickItem *>(parent());
}

bool AppToolTip::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        // Shown before it had its item (a literal `visible: true`): the popup comes now.
        if (m_visible && !m_popup) {
            makePopup();
            pass("visible", true);
        }
        Q_EMIT parentChanged();
    }
    return QObject::event(event);
}

void AppToolTip::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    pass("text", text);
    Q_EMIT textChanged();
}

void AppToolTip::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (visible)
        makePopup();
    pass("visible", visible);
    Q_EMIT visibleChanged();
}

void AppToolTip::setDelay(int delay)
{
    if (m_delay == delay)
        return;
    m_delay = delay;
    pass("delay", delay);
    Q_EMIT delayChanged();
}

void AppToolTip::setX(qreal x)
{
    m_placed = true;
    if (qFuzzyCompare(m_x, x))
        return;
    m_x = x;
    pass("x", x);
    Q_EMIT xChanged();
}

void AppToolTip::setLight(bool light)
{
    if (m_light == light)
        return;
    m_light = light;
    pass("light", light);
    Q_EMIT lightChanged();
}

void AppToolTip::makePopup()
{
    if (m_popup)
        return;
    QQuickItem *item = parentItem();
    QQmlEngine *engine = qmlEngine(this);
    if (!item || !engine) {
        if (parent())
            qWarning("AppToolTip: declared outside an item, it has nothing to show over");
        return;
    }
    QQmlComponent *component = popupComponent(engine);
    if (!component->isReady()) {
        qWarning().noquote() << "AppToolTip:" << component->errorString();
        return;
    }
    QVariantMap initial{{QStringLiteral("parent"), QVariant::fromValue(item)},
                        {QStringLiteral("text"), m_text},
                        {QStringLiteral("delay"), m_delay},
                        {QStringLiteral("light"), m_light}};
    if (m_placed)
        initial.insert(QStringLiteral("x"), m_x);
    QObject *popup = component->createWithInitialProperties(initial, qmlContext(this));
    if (!popup)
        return;
    popup->setParent(this);
    m_popup = popup;
    Q_EMIT popupChanged();
}

void AppToolTip::pass(const char *name, const QVariant &value)
{
    if (m_popup)
        m_popup->setProperty(name, value);
}

} // namespace kv
