import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The header of one section of the notification channels page: the chevron, the name in capitals, the
// channel count, the tag's options button and the unread sum ("99+" above 99). A tap folds or opens the
// section; for a tag (not the untagged section) the button or a long press opens the tag's actions.
Item {
    id: header

    property string name
    property int count: 0
    property int unread: 0
    property bool collapsed: false
    // The section's tag; "" for the untagged section.
    property string tagId
    property bool first: false
    property bool last: false
    signal toggle()

    ChatTagActionsWatch { id: actionsWatch }
    readonly property ChatTagActions actions: actionsWatch.value
    readonly property bool isTag: tagId !== ""

    function showTagActions() {
        if (!isTag)
            return null
        const sheet = Sheets.showAdaptiveSheet(header, actionsContent, { showDragHandle: true },
                                               function (value) { header.actionChosen(value) })
        if (sheet && sheet.contentRoot) {
            sheet.contentRoot.name = name
            sheet.contentRoot.first = first
            sheet.contentRoot.last = last
        }
        return sheet
    }

    function actionChosen(value) {
        if (typeof value !== "string" || !actions)
            return
        if (value === "rename") {
            TagDialogs.showTagNameDialog(header, name, "Đổi tên tag", function (newName) {
                if (header.actions)
                    header.actions.renameTag(header.tagId, newName)
            }, actions, tagId)
        } else if (value === "up") {
            actions.moveTag(tagId, -1)
        } else if (value === "down") {
            actions.moveTag(tagId, 1)
        } else if (value === "delete") {
            DialogController.showAppConfirm("Xoá",
                "Các kênh trong tag này sẽ chuyển về mục \"Chưa gắn tag\". Kênh và tin nhắn không bị ảnh hưởng.",
                "Xoá tag \"" + name + "\"?", { destructive: true, icon: "delete" },
                function (confirmed) {
                    if (confirmed && header.actions)
                        header.actions.deleteTag(header.tagId)
                })
        }
    }

    objectName: "tagSectionHeader"
    implicitHeight: 40

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: header.toggle()
        onPressAndHold: header.showTagActions()
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        AppIcon {
            objectName: "sectionChevron"
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-down"
            size: 18
            color: AppTheme.textSecondary
            rotation: header.collapsed ? -90 : 0
            Behavior on rotation { NumberAnimation { duration: 150 } }
        }
        AppText {
            objectName: "sectionName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - 18 - countText.implicitWidth - 2 * parent.spacing)
            role: AppTheme.labelLarge
            font.weight: Font.Bold
            font.letterSpacing: 0.6
            font.capitalization: Font.AllUppercase
            maximumLineCount: 1
            elide: Text.ElideRight
            text: header.name
        }
        AppText {
            id: countText
            objectName: "sectionCount"
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.labelMedium
            color: AppTheme.textFaint
            text: header.count
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            id: optionsButton
            objectName: "tagOptionsButton"
            visible: header.isTag
            width: 28; height: 28; radius: 6
            anchors.verticalCenter: parent.verticalCenter
            color: optionsMouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            AppIcon { anchors.centerIn: parent; name: "dots-horizontal"; size: 18; color: AppTheme.textSecondary }
            MouseArea {
                id: optionsMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: header.showTagActions()
            }
            AppToolTip {
                visible: optionsMouse.containsMouse
                text: "Tuỳ chọn tag"
            }
        }
        CountBadge {
            objectName: "sectionUnread"
            anchors.verticalCenter: parent.verticalCenter
            count: header.unread
            cap: 99
        }
    }

    Component {
        id: actionsContent
        TagActionsSheet {}
    }
}
