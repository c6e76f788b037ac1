#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqml.h>

namespace kv {
class ProviderContainer;
}

namespace kv::tasks {

// Opens a task's description images in the media window, for the detail page's thumbnails.
class TaskMediaLauncher : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    using QObject::QObject;
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container) { m_container = container; }

    // The thumbnail at `index` (from 0) of the task's description was tapped.
    Q_INVOKABLE void openDescriptionImage(const QString &taskId, int index);

private:
    ProviderContainer *m_container = nullptr;
};

} // namespace kv::tasks
