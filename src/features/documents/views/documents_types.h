#pragma once

#include "features/documents/page/document_rows.h"
#include "features/documents/page/document_tab.h"
#include "features/documents/page/documents_page_state.h"

#include <QtQml/qqml.h>

namespace kv {

// The documents page's objects as view types; the page declares them through DocumentsPageModel.

struct DocumentsPageStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DocumentsPageState)
    QML_NAMED_ELEMENT(DocumentsPageState)
    QML_UNCREATABLE("Declared as DocumentsPageModel")
};

struct DocumentTabForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DocumentTab)
    QML_NAMED_ELEMENT(DocumentTab)
    QML_UNCREATABLE("Owned by the page")
};

struct DocumentRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DocumentRowsModel)
    QML_NAMED_ELEMENT(DocumentRowsModel)
    QML_UNCREATABLE("Owned by a tab")
};

struct DocumentRowKindForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DocumentRowKind)
    QML_NAMED_ELEMENT(DocumentRowKind)
    QML_UNCREATABLE("Only its enum is used")
};

} // namespace kv
