#pragma once

#include "features/documents/share/employee_picker_model.h"

#include <QColor>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

// Fills documentSharing() with the sharing sheets of this module: each opens over the window of the
// object that asks (the documents page), with a state object that lives as long as its sheet. Done
// once, by the first documents page.
void installDocumentSharingSheets();

// The small helpers the sharing sheets' views share.
class ShareKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ShareKit(QObject *parent = nullptr) : QObject(parent) {}
    // An avatar's initials and colour for a name.
    Q_INVOKABLE QString initials(const QString &name) const;
    Q_INVOKABLE QColor avatarColor(const QString &name) const;
};

// The employee picker as its view declares it: reads the directory from its window's providers.
class EmployeePicker : public kv::EmployeePickerModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EmployeePicker)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList alreadyGranted WRITE setAlreadyGranted READ alreadyGranted)
    Q_PROPERTY(QStringList initiallySelected WRITE setInitiallySelected READ initiallySelected)
public:
    explicit EmployeePicker(QObject *parent = nullptr) : EmployeePickerModel(parent) {}
    void classBegin() override {}
    void componentComplete() override;
    QStringList alreadyGranted() const { return m_alreadyGranted; }
    void setAlreadyGranted(const QStringList &ids)
    {
        m_alreadyGranted = ids;
        EmployeePickerModel::setAlreadyGranted(ids);
    }
    QStringList initiallySelected() const { return m_initial; }
    void setInitiallySelected(const QStringList &ids)
    {
        m_initial = ids;
        EmployeePickerModel::setInitiallySelected(ids);
    }

private:
    QStringList m_alreadyGranted;
    QStringList m_initial;
};

} // namespace kv
