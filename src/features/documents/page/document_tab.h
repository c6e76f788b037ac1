/*
 * Holds the display state of one tab and lets its owner replace it in one go. The three setters
 * pass through set, which stores status and texts together and emits changed once, so a view never
 * hears of the status of one state with the texts of another. Rows travel apart from that, through
 * a DocumentRowsModel that belongs to the tab and reports its own changes.
 */
#pragma once

#include "features/documents/page/document_rows.h"

#include <QObject>

namespace kv {

// What one tab of the documents page shows: a spinner, an error with a retry, its list, or an empty
// state with its texts (and the create button when creating is possible).
class DocumentTab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::DocumentTab::Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY changed)
    Q_PROPERTY(bool emptyCreate READ emptyCreate NOTIFY changed)
    Q_PROPERTY(kv::DocumentRowsModel *rows READ rows CONSTANT)

public:
    enum Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    explicit DocumentTab(QObject *parent = nullptr) : QObject(parent), m_rows(new DocumentRowsModel(this)) {}

    Status status() const { return m_status; }
    const QString &errorText() const { return m_error; }
    const QString &emptyTitle() const { return m_emptyTitle; }
    const QString &emptyText() const { return m_emptyText; }
    const QString &emptyIcon() const { return m_emptyIcon; }
    bool emptyCreate() const { return m_emptyCreate; }
    DocumentRowsModel *rows() const { return m_rows; }

    void setLoading() { set(Loading, {}, {}, {}, {}, false); }
    void setFailed(const QString &error) { set(Failed, error, {}, {}, {}, false); }
    void setLoaded(const QList<DocumentRow> &rows, const QString &emptyTitle, const QString &emptyText,
                   const QString &emptyIcon, bool emptyCreate)
    {
        // Rows go in before the status, so a view that hears changed for Loaded finds them already
        // there. setLoading and setFailed leave the old rows in the model, and the next load is
        // applied on top of them.
        m_rows->setRows(rows);
        set(Loaded, {}, emptyTitle, emptyText, emptyIcon, emptyCreate);
    }

Q_SIGNALS:
    void changed();

private:
    void set(Status s, const QString &error, const QString &title, const QString &text, const QString &icon, bool create)
    {
        // Rebuilds that end in the same state stay silent; a change in the rows alone is announced
        // by the model.
        if (s == m_status && error == m_error && title == m_emptyTitle && text == m_emptyText && icon == m_emptyIcon
            && create == m_emptyCreate)
            return;
        m_status = s;
        m_error = error;
        m_emptyTitle = title;
        m_emptyText = text;
        m_emptyIcon = icon;
        m_emptyCreate = create;
        Q_EMIT changed();
    }

    Status m_status = Loading;
    QString m_error;
    QString m_emptyTitle, m_emptyText, m_emptyIcon;
    bool m_emptyCreate = false;
    DocumentRowsModel *m_rows;
};

} // namespace kv
