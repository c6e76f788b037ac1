#pragma once

#include "features/chat/group_create/create_group_controller.h"
#include "features/chat/group_create/create_group_people.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

// The group creation page's state as the page declares it: a CreateGroupController that finds its
// window's provider container when the page is complete and shows its notices as toasts.
class CreateGroupForm : public kv::CreateGroupController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CreateGroupForm)
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit CreateGroupForm(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;
};

struct CreateGroupControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CreateGroupController)
    QML_NAMED_ELEMENT(CreateGroupController)
    QML_UNCREATABLE("Declared as CreateGroupForm")
};

struct CreateGroupPeopleModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CreateGroupPeopleModel)
    QML_NAMED_ELEMENT(CreateGroupPeopleModel)
    QML_UNCREATABLE("Owned by the group creation form")
};

} // namespace kv
