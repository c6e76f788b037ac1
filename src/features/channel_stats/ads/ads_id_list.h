#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace kv {

// The Ads ID dialog's list and its three actions: copy, save as .csv, save as .xlsx. Files go to the
// downloads folder (or the documents folder when there is none) under a name no other file holds.
// Every outcome is reported through toast().
class AdsIdList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList ids READ ids WRITE setIds NOTIFY idsChanged)
    Q_PROPERTY(int count READ count NOTIFY idsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY idsChanged)
    // Where exports go; the downloads folder unless set.
    Q_PROPERTY(QString exportFolder READ exportFolder WRITE setExportFolder NOTIFY exportFolderChanged)

public:
    explicit AdsIdList(QObject *parent = nullptr);

    const QStringList &ids() const { return m_ids; }
    void setIds(const QStringList &ids);
    int count() const { return int(m_ids.size()); }
    QString countText() const { return QString::number(m_ids.size()) + QStringLiteral(" kết quả"); }
    QString exportFolder() const;
    void setExportFolder(const QString &folder);

    Q_INVOKABLE void copy();
    Q_INVOKABLE void exportCsv();
    Q_INVOKABLE void exportExcel();

    // The folder exports go to when none is set.
    static QString defaultExportFolder();

Q_SIGNALS:
    void idsChanged();
    void exportFolderChanged();
    void toast(const QString &message, bool failed);
    // The last file written (tests read it back).
    void saved(const QString &path);

private:
    static void setClipboardText(const QString &text);

    QStringList m_ids;
    QString m_folder;
};

} // namespace kv
