#pragma once

#include "features/documents/erp/erp_records.h"
#include "features/documents/providers/document_providers.h"
#include "utils/keyed_list_model.h"

#include <QObject>
#include <QSet>
#include <QStringList>

namespace kv {

// The kinds of row the documents lists show.
class DocumentRowKind : public QObject
{
    Q_OBJECT
public:
    enum Value { Section, Document, Shared, LoadMore, Person };
    Q_ENUM(Value)
};

// One row of a documents list, with every text it shows made here.
struct DocumentRow
{
    DocumentRowKind::Value kind = DocumentRowKind::Document;
    QString key;
    QString id;         // document id; a person's key
    QString name;       // document name, person name, section label (capitals)
    QString subtitle;
    bool isSheet = false;
    QString webLink;
    bool selected = false;
    int count = 0;      // a section's count; a person's document count
    bool former = false;
    QString initials;
    quint32 avatarColor = 0;

    bool operator==(const DocumentRow &) const = default;
};

// A documents list for the views: rows keyed by kind and id, changed by inserts, moves and removals.
class DocumentRowsModel : public KeyedListModel<DocumentRow>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
        NameRole,
        SubtitleRole,
        IsSheetRole,
        WebLinkRole,
        SelectedRole,
        CountRole,
        FormerRole,
        InitialsRole,
        AvatarColorRole,
    };

    explicit DocumentRowsModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }
    void setRows(const QList<DocumentRow> &rows);

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const DocumentRow &row) const override { return row.key; }
};

// The rows of each tab, from what the providers hold. `q` is the applied search text.
DocumentRow ownDocumentRow(const ErpDocument &d, bool canManageAll, bool selected);
DocumentRow sharedDocumentRow(const SharedDocItem &item);
QList<DocumentRow> myDocumentRows(const MyDocumentsState &state, bool canManageAll, const QStringList &selected);
QList<DocumentRow> allDocumentRows(const MyDocumentsState &state, const SharedWithMeList *shared, const QString &q,
                                   bool canManageAll);
QList<DocumentRow> sharedDocumentRows(const SharedWithMeList &shared, const QString &q);
QList<DocumentRow> personRows(const QList<AccessPersonRow> &people, const QString &q);

} // namespace kv
