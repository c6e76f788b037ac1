/*
 * Exposes the administration models to QML by adding element registration and parser callbacks to
 * plain C++ classes. The derived classes are the ones views create, and they attach to their
 * providers in componentComplete. The Foreign structs register types that QML may name but not
 * create.
 */
#pragma once

#include "features/admin/hr/hr_admin_state.h"
#include "features/admin/members/create_account_form.h"
#include "features/admin/members/members_model.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

// The administration pages' objects as their views declare them: each finds its window's providers.

class MembersPageModel : public kv::MembersModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MembersPageModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit MembersPageModel(QObject *parent = nullptr) : MembersModel(parent) {}
    // Nothing is done this early; attaching waits until the QML engine has set the declared
    // properties.
    void classBegin() override {}
    void componentComplete() override;
};

class CreateAccountFormModel : public kv::CreateAccountForm, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CreateAccountFormModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit CreateAccountFormModel(QObject *parent = nullptr) : CreateAccountForm(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

class HrAdminPageModel : public kv::HrAdminState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HrAdminPageModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit HrAdminPageModel(QObject *parent = nullptr) : HrAdminState(parent) {}
    void classBegin() override {}
    void componentComplete() override;
};

// QML_FOREIGN registers a class that carries no QML macros itself, which keeps the model header
// free of them.
struct StaffListModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::StaffListModel)
    QML_NAMED_ELEMENT(StaffListModel)
    QML_UNCREATABLE("Owned by the HR admin page")
};

struct HrAdminStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::HrAdminState)
    QML_NAMED_ELEMENT(HrAdminState)
    QML_UNCREATABLE("Declared as HrAdminPageModel")
};

// Gives QML the base type's name, so that the State values can be written there as
// MembersModel.Ready.
struct MembersModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MembersModel)
    QML_NAMED_ELEMENT(MembersModel)
    QML_UNCREATABLE("Declared as MembersPageModel")
};

} // namespace kv
