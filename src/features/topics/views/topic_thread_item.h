#pragma once

#include "features/topics/page/topic_thread_state.h"

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <QQuickTextDocument>

namespace kv {

class PortalFilePicker;

// The thread page's state as the page declares it: it finds its window's provider container, shows its
// toasts, opens the desktop's file chooser and styles the composer's document.
class TopicThreadItem : public kv::TopicThreadState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TopicThread)
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit TopicThreadItem(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void attachDocument(QQuickTextDocument *document);
    // The chooser for any files (or pictures and videos with `media`).
    Q_INVOKABLE void pickFiles(bool media);
    // The clipboard's images, or the info toast when it holds none.
    Q_INVOKABLE void pasteImagesFromClipboard();
    // Opens a file card's address outside the program when it is a web address; nothing otherwise.
    Q_INVOKABLE bool openFile(const QString &url);

private:
    PortalFilePicker *m_picker;
};

} // namespace kv
