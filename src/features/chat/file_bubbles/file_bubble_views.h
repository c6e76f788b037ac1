#pragma once

#include "features/chat/file_bubbles/file_card_controller.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class PortalFilePicker;

// A file card's state as its view declares it: a FileCardController that finds its window's router
// (for the in-app HTML view) when the view is complete, and asks the desktop's folder chooser where a
// zipped folder goes (the downloads folder when the desktop has none).
class FileCardState : public kv::FileCardController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FileCardState)
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit FileCardState(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

private:
    PortalFilePicker *m_picker = nullptr;
};

} // namespace kv
