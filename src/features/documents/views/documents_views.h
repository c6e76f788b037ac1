#pragma once

#include "features/documents/page/documents_page_state.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

// The documents page as its view declares it: finds its window's providers, asks through the shared
// confirm dialog, opens links in the browser and shows its messages as toasts (refusals and failures
// with the error look).
class DocumentsPageModel : public kv::DocumentsPageState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DocumentsPageModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit DocumentsPageModel(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

} // namespace kv
