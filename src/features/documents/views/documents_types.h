/*
 * Registers the documents page's classes with QML from the outside, so that their own headers need
 * no QML macros. Each struct here is an empty gadget that nothing has to construct: QML_FOREIGN
 * points the registration at the real class and QML_NAMED_ELEMENT gives the name views use. Since
 * the entries are uncreatable, a view can name the type and read the properties and enums of an
 * object it is handed, but declaring one fails with the quoted text as the error.
 */
#pragma once

#include "features/documents/page/document_rows.h"
#include "features/documents/page/document_tab.h"
#include "features/documents/page/documents_page_state.h"
#include "features/documents/share/bulk_share_state.h"
#include "features/documents/share/document_share_state.h"
#include "features/documents/share/employee_picker_model.h"
#include "features/documents/share/person_access_state.h"
#include "features/documents/share/sheet_rows.h"

#include <QtQml/qqml.h>

namespace kv {

// The documents page's objects as view types; the page declares them through DocumentsPageModel.

struct DocumentsPageStateForeign
{
    // The gadget macro gives the struct the static meta-object that the registration macros below
    // attach to, without making it a QObject.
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

// Registered for its enum values, which a view reads through the type name, so no instance is
// needed.
struct DocumentRowKindForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DocumentRowKind)
    QML_NAMED_ELEMENT(DocumentRowKind)
    QML_UNCREATABLE("Only its enum is used")
};

struct ShareFormStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ShareFormState)
    QML_NAMED_ELEMENT(ShareFormState)
    QML_UNCREATABLE("Made by the sheets")
};

struct DocumentShareStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DocumentShareState)
    QML_NAMED_ELEMENT(DocumentShareState)
    QML_UNCREATABLE("Made by the sheets")
};

struct BulkShareStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::BulkShareState)
    QML_NAMED_ELEMENT(BulkShareState)
    QML_UNCREATABLE("Made by the sheets")
};

struct PersonAccessStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::PersonAccessState)
    QML_NAMED_ELEMENT(PersonAccessState)
    QML_UNCREATABLE("Made by the sheets")
};

struct GrantDocsStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GrantDocsState)
    QML_NAMED_ELEMENT(GrantDocsState)
    QML_UNCREATABLE("Made by the sheets")
};

struct SheetRowsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SheetRows)
    QML_NAMED_ELEMENT(SheetRows)
    QML_UNCREATABLE("Owned by a sheet")
};

// The base class of EmployeePicker, which is the creatable one.
struct EmployeePickerModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::EmployeePickerModel)
    QML_NAMED_ELEMENT(EmployeePickerModel)
    QML_UNCREATABLE("Declared as EmployeePicker")
};

} // namespace kv
