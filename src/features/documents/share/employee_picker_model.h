#pragma once

#include "features/documents/share/employee_directory.h"
#include "state/provider.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

namespace kv {

// The employee picker ("Chọn người chia sẻ"): the ERP directory with a department chip and a search
// text, whose rows are the visible employees in directory order. People already holding a permission
// and people without any e-mail can be seen but not chosen. The directory is prepared once per load
// (EmployeeDirectory); each keystroke filters it again and moves the rows by removals and inserts.
class EmployeePickerModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(kv::EmployeePickerModel::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QStringList departmentIds READ departmentIds NOTIFY departmentsChanged)
    Q_PROPERTY(QStringList departmentNames READ departmentNames NOTIFY departmentsChanged)
    Q_PROPERTY(QString department READ department WRITE setDepartment NOTIFY filterChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY filterChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(int grantableCount READ grantableCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY selectionChanged)

public:
    enum Status { Loading, Failed, Loaded };
    Q_ENUM(Status)
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        DetailRole,   // the code, then " · " and the department when it has one
        SelectedRole,
        GrantableRole,
        PillRole,     // "Đã có quyền", "Chưa có email" or ""
        GrantedRole,  // the pill is the green one
    };

    explicit EmployeePickerModel(QObject *parent = nullptr);

    // Reads the directory from the window's providers (directoryEmployeesProvider).
    void attach(ProviderContainer *container);
    // Without providers: a directory given directly (tests, benchmarks), or a failure text.
    void setDirectory(QList<DirectoryEmployee> employees);
    void setFailed(const QString &error);
    void setAlreadyGranted(const QStringList &ids);
    void setInitiallySelected(const QStringList &ids);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Status status() const { return m_status; }
    const QString &errorText() const { return m_error; }
    QStringList departmentIds() const;
    QStringList departmentNames() const;
    const QString &department() const { return m_department; }
    void setDepartment(const QString &id);
    const QString &query() const { return m_query; }
    void setQuery(const QString &text);
    int selectedCount() const { return int(m_selected.size()); }
    // The visible employees that can be chosen.
    int grantableCount() const;
    bool allSelected() const;
    QString doneLabel() const;
    const QStringList &selectedIds() const { return m_selected; }
    const QList<int> &visibleRows() const { return m_rows; }

    Q_INVOKABLE void toggle(const QString &id);
    // Selects every visible grantable employee, or, when all of them are selected, deselects them;
    // selected people outside the filter stay as they are.
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void retry();
    // The chosen employees in directory order; ids not in the directory are dropped.
    QList<DirectoryEmployee> chosen() const;

Q_SIGNALS:
    void statusChanged();
    void departmentsChanged();
    void filterChanged();
    void selectionChanged();

private:
    void readDirectory();
    void refilter();
    void replaceDirectory(EmployeeDirectory directory);
    void emitSelection();
    bool grantable(int employee) const;

    ProviderContainer *m_container = nullptr;
    ProviderSubscription m_sub;
    Status m_status = Loading;
    QString m_error;
    EmployeeDirectory m_directory;
    QSet<QString> m_granted;
    QStringList m_selected; // insertion order
    QSet<QString> m_selectedSet;
    QString m_department;
    QString m_query;
    QList<int> m_rows; // directory indexes shown, in order
};

} // namespace kv
