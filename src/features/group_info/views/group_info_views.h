#pragma once

// The group info views' types: the page state, the editors, the member card and the add dialog, each
// attached to its window's providers when complete, asking through the shared confirm dialog and
// showing its reports as toasts.

#include "features/group_info/add/add_member_controller.h"
#include "features/group_info/card/member_card_controller.h"
#include "features/group_info/edit/group_avatar.h"
#include "features/group_info/edit/group_edit_form.h"
#include "features/group_info/members/member_list_model.h"
#include "features/group_info/page/group_info_controller.h"

#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace kv {

class PortalFilePicker;

class GroupInfoState : public kv::GroupInfoController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GroupInfoState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit GroupInfoState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    // Muted: turns notifications back on. Otherwise asks for how long over `context`, then mutes.
    Q_INVOKABLE void toggleMute(QQuickItem *context);
    // Puts the group id on the clipboard.
    Q_INVOKABLE void copyId();

private:
    QCoro::Task<> askAndMute(QPointer<QQuickItem> context);
};

class GroupEditState : public kv::GroupEditForm, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GroupEditState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit GroupEditState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

class GroupAvatarState : public kv::GroupAvatarChanger
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GroupAvatarState)
public:
    explicit GroupAvatarState(QObject *parent = nullptr);
    // Asks the desktop for a picture, then changes to it; a cancelled pick does nothing.
    Q_INVOKABLE void pick();

private:
    PortalFilePicker *m_picker;
};

class MemberCardState : public kv::MemberCardController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MemberCardState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit MemberCardState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

class AddMemberState : public kv::AddMemberController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AddMemberState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit AddMemberState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

struct MemberListModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MemberListModel)
    QML_NAMED_ELEMENT(MemberListModel)
    QML_UNCREATABLE("Made by the page state")
};

struct GroupInfoControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GroupInfoController)
    QML_NAMED_ELEMENT(GroupInfoController)
    QML_UNCREATABLE("Declared as GroupInfoState")
};

struct MemberCardControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MemberCardController)
    QML_NAMED_ELEMENT(MemberCardController)
    QML_UNCREATABLE("Declared as MemberCardState")
};

struct AddMemberControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::AddMemberController)
    QML_NAMED_ELEMENT(AddMemberController)
    QML_UNCREATABLE("Declared as AddMemberState")
};

struct GroupEditFormForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GroupEditForm)
    QML_NAMED_ELEMENT(GroupEditForm)
    QML_UNCREATABLE("Declared as GroupEditState")
};

struct GroupAvatarChangerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::GroupAvatarChanger)
    QML_NAMED_ELEMENT(GroupAvatarChanger)
    QML_UNCREATABLE("Declared as GroupAvatarState")
};

} // namespace kv
