#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QVariant;

namespace kv {

// A tooltip in the app's looks that costs nothing until it first shows. Declared inside an item, with
// `visible` and `text` like the attached tooltip (and `delay`, or `x` to place it along the item):
// the first time `visible` turns true the item gets the real popup (AppToolTipPopup.qml), which then
// follows these properties. Most buttons are never hovered, so most tooltips are never made.
class AppToolTip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(qreal x READ x WRITE setX NOTIFY xChanged)
    // A chart's tooltip: white with dark text in the light theme, dark slate in the dark theme.
    Q_PROPERTY(bool light READ isLight WRITE setLight NOTIFY lightChanged)
    // The item it is declared in, which the popup shows over.
    Q_PROPERTY(QQuickItem *parent READ parentItem NOTIFY parentChanged)
    // The popup once made (null before): what a test looks at.
    Q_PROPERTY(QObject *popup READ popup NOTIFY popupChanged)

public:
    explicit AppToolTip(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int delay() const { return m_delay; }
    void setDelay(int delay);
    qreal x() const { return m_x; }
    void setX(qreal x);
    bool isLight() const { return m_light; }
    void setLight(bool light);
    QObject *popup() const { return m_popup; }
    QQuickItem *parentItem() const;

Q_SIGNALS:
    void textChanged();
    void visibleChanged();
    void delayChanged();
    void xChanged();
    void lightChanged();
    void popupChanged();
    void parentChanged();

protected:
    bool event(QEvent *event) override;

private:
    void makePopup();
    void pass(const char *name, const QVariant &value);

    QString m_text;
    bool m_visible = false;
    int m_delay = 500;
    qreal m_x = 0;
    bool m_placed = false;
    bool m_light = false;
    QPointer<QObject> m_popup;
};

} // namespace kv
