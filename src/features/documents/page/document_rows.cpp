/*
 * Turns the documents, shared items and people held by the providers into flat lists of
 * DocumentRow, and serves such a list to the views through DocumentRowsModel. The builders are
 * free functions without state: rows get their finished texts and keys here, and the list builders
 * put rows, section headers and the load-more row in order. The finished list goes to setRows,
 * which hands it to the keyed base model, and data then answers the views from the stored rows.
 * Keys must stay unique within one list, since the model tells rows apart by them.
 */
#include "features/documents/page/document_rows.h"

#include "features/documents/share_utils.h"

namespace kv {

DocumentRowsModel::DocumentRowsModel(QObject *parent) : KeyedListModel<DocumentRow>(parent)
{
    // count is read from rowCount, so inserts and removals are what announce it; a move or a
    // changed row leaves the number as it was.
    connect(this, &QAbstractItemModel::rowsInserted, this, &DocumentRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &DocumentRowsModel::countChanged);
}

void DocumentRowsModel::setRows(const QList<DocumentRow> &rows)
{
    replaceAll(rows);
}

QVariant DocumentRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DocumentRow &r = items().at(index.row());
    switch (role) {
    case KindRole: return int(r.kind);
    case IdRole: return r.id;
    case NameRole: return r.name;
    case SubtitleRole: return r.subtitle;
    case IsSheetRole: return r.isSheet;
    case WebLinkRole: return r.webLink;
    case SelectedRole: return r.selected;
    case CountRole: return r.count;
    case FormerRole: return r.former;
    case InitialsRole: return r.initials;
    // Eight hex digits padded with zeros give Qt's #AARRGGBB form: 0xff0a1b2c becomes "#ff0a1b2c",
    // and the default 0 becomes "#00000000", which is fully transparent.
    case AvatarColorRole: return QStringLiteral("#%1").arg(r.avatarColor, 8, 16, QLatin1Char('0'));
    default: return {};
    }
}

QHash<int, QByteArray> DocumentRowsModel::roleNames() const
{
    return {{KindRole, "kind"},         {IdRole, "rowId"},          {NameRole, "name"},
            {SubtitleRole, "subtitle"}, {IsSheetRole, "isSheet"},   {WebLinkRole, "webLink"},
            {SelectedRole, "selected"}, {CountRole, "count"},       {FormerRole, "former"},
            {InitialsRole, "initials"}, {AvatarColorRole, "avatarColor"}};
}

DocumentRow ownDocumentRow(const ErpDocument &d, bool canManageAll, bool selected)
{
    DocumentRow r;
    r.kind = DocumentRowKind::Document;
    // The "d:" prefix keeps this key apart from a shared row of the same id, which starts with
    // "s:".
    r.key = QStringLiteral("d:") + d.id;
    r.id = d.id;
    r.name = d.name;
    r.isSheet = d.isSheet();
    r.webLink = d.webViewLink;
    r.selected = selected;
    r.subtitle = docTypeLabelVi(d.docType) + QStringLiteral(" · ") + QString::number(d.shareCount) + QStringLiteral(" người");
    if (canManageAll && d.createdByEmail && !d.createdByEmail->isEmpty())
        r.subtitle += QStringLiteral(" · ") + *d.createdByEmail;
    return r;
}

DocumentRow sharedDocumentRow(const SharedDocItem &item)
{
    DocumentRow r;
    r.kind = DocumentRowKind::Shared;
    r.key = QStringLiteral("s:") + item.documentId;
    r.id = item.documentId;
    r.name = item.name;
    r.isSheet = item.docType == QLatin1String("sheet");
    r.webLink = item.webViewLink;
    const QString from = item.sharedByEmail && !item.sharedByEmail->isEmpty() ? *item.sharedByEmail : QStringLiteral("không rõ");
    r.subtitle = QStringLiteral("Từ ") + from + QStringLiteral(" · quyền ") + roleLabelVi(item.role);
    return r;
}

namespace {
DocumentRow sectionRow(const QString &label, int count)
{
    DocumentRow r;
    r.kind = DocumentRowKind::Section;
    // The count stays out of the key, so a header whose number changes is still the same row.
    r.key = QStringLiteral("section:") + label;
    r.name = label.toUpper();
    r.count = count;
    return r;
}

DocumentRow loadMoreRow()
{
    DocumentRow r;
    r.kind = DocumentRowKind::LoadMore;
    r.key = QStringLiteral("load-more");
    return r;
}
} // namespace

QList<DocumentRow> myDocumentRows(const MyDocumentsState &state, bool canManageAll, const QStringList &selected)
{
    QList<DocumentRow> rows;
    rows.reserve(state.documents.size() + 1);
    for (const ErpDocument &d : state.documents)
        rows.append(ownDocumentRow(d, canManageAll, selected.contains(d.id)));
    if (state.canLoadMore())
        rows.append(loadMoreRow());
    return rows;
}

QList<DocumentRow> allDocumentRows(const MyDocumentsState &state, const SharedWithMeList *shared, const QString &q,
                                   bool canManageAll)
{
    QList<DocumentRow> rows;
    if (!state.documents.isEmpty()) {
        rows.append(sectionRow(QStringLiteral("Tài liệu"), int(state.documents.size())));
        // No ids are passed as selected, so these rows never look selected. A load-more row, if
        // there is one, lands after the own documents and before the shared section.
        rows.append(myDocumentRows(state, canManageAll, {}));
    }
    if (!shared)
        return rows;
    // Shared items already among the loaded documents are skipped: with own {a, b} and shared {b,
    // c}, the shared section holds c alone and its count is 1.
    QSet<QString> own;
    own.reserve(state.documents.size());
    for (const ErpDocument &d : state.documents)
        own.insert(d.id);
    const VnQuery query = VnQuery::of(q);
    QList<DocumentRow> sharedPart;
    for (qsizetype i = 0; i < shared->items.size(); ++i) {
        const SharedDocItem &item = shared->items.at(i);
        // nameKeys runs parallel to items, so index i must address the same item in both. The own
        // rows are not filtered by q here; they come as state.documents holds them.
        if (own.contains(item.documentId) || !query.matches(shared->nameKeys.at(i)))
            continue;
        sharedPart.append(sharedDocumentRow(item));
    }
    if (!sharedPart.isEmpty()) {
        rows.append(sectionRow(QStringLiteral("Được chia sẻ"), int(sharedPart.size())));
        rows.append(sharedPart);
    }
    return rows;
}

QList<DocumentRow> sharedDocumentRows(const SharedWithMeList &shared, const QString &q)
{
    const VnQuery query = VnQuery::of(q);
    QList<DocumentRow> rows;
    for (qsizetype i = 0; i < shared.items.size(); ++i)
        if (query.matches(shared.nameKeys.at(i)))
            rows.append(sharedDocumentRow(shared.items.at(i)));
    return rows;
}

QList<DocumentRow> personRows(const QList<AccessPersonRow> &people, const QString &q)
{
    QList<DocumentRow> rows;
    for (int i : matchingPeople(people, q)) {
        const PersonAccess &p = people.at(i).person;
        DocumentRow r;
        r.kind = DocumentRowKind::Person;
        r.key = QStringLiteral("p:") + p.key;
        r.id = p.key;
        r.name = p.name;
        QStringList parts;
        // Joining a list leaves no stray separator when a part is missing: a code and a department
        // give "A1 · B", one of them stands alone, and neither gives an empty subtitle.
        if (p.employeeCode && !p.employeeCode->isEmpty())
            parts.append(*p.employeeCode);
        if (p.department && !p.department->isEmpty())
            parts.append(*p.department);
        r.subtitle = parts.join(QStringLiteral(" · "));
        r.count = int(p.docCount);
        r.former = p.isFormer();
        r.initials = erpInitials(p.name);
        r.avatarColor = erpAvatarColor(p.name);
        rows.append(r);
    }
    return rows;
}

} // namespace kv
