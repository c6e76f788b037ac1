#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace kv {

// How services navigate without knowing the router: "go to" replaces the page stack with what a
// location gives, "push" puts the location's page on top. The app's router implements it.
class Navigator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void go(const QString &location, const QVariant &extra = {}) = 0;
    virtual void push(const QString &location, const QVariant &extra = {}) = 0;
    // The path of the page on top ("/chat/g1").
    virtual QString currentPath() const = 0;
};

} // namespace kv
