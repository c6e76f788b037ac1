import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Auth

// The vertical-ellipsis button at the end of a person's row and its menu of administrator actions.
// The host passes the row's profile and whether it is the viewer's own row; AccountMenuController
// decides the entries and runs the chosen action.
Item {
    id: menuRoot

    property var person
    property bool ownRow: false

    readonly property alias controller: controller
    readonly property alias popup: popup

    objectName: "accountActionMenu"
    implicitWidth: 36
    implicitHeight: 36

    function toneColor(tone) {
        switch (tone) {
        case "secondary": return AppTheme.brand
        case "success": return AppTheme.brand
        case "warning": return "#F59E0B"
        case "error": return AppTheme.error
        default: return AppTheme.textSecondary
        }
    }

    AccountActionsWatch { id: actionsWatch }

    AccountMenuController {
        id: controller
        person: menuRoot.person
        ownRow: menuRoot.ownRow
        actions: actionsWatch.value
    }

    ToolButton {
        objectName: "accountMenuButton"
        anchors.fill: parent
        hoverEnabled: true
        contentItem: AuthIcon { name: "dots-vertical"; size: 20; color: AppTheme.textSecondary }
        background: Rectangle {
            radius: width / 2
            color: parent.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.07) : "transparent"
        }
        onClicked: popup.open()
    }

    Popup {
        id: popup
        objectName: "accountMenuPopup"
        y: menuRoot.height + 4
        x: menuRoot.width - width
        width: 240
        padding: 0
        topPadding: 6
        bottomPadding: 6
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            radius: 14
            color: AppTheme.menuSurface
            border.width: 1
            border.color: AppTheme.dark ? AppTheme.alpha("#FFFFFF", 0.08) : AppTheme.border
        }

        contentItem: Column {
            Repeater {
                model: controller.entries
                delegate: Loader {
                    required property var modelData
                    width: popup.width
                    sourceComponent: modelData.divider ? dividerComponent : entryComponent
                    property var entry: modelData
                }
            }
        }
    }

    Component {
        id: dividerComponent
        Item {
            implicitHeight: 9
            Rectangle {
                anchors.centerIn: parent
                width: parent.width - 24
                height: 1
                color: AppTheme.divider
            }
        }
    }

    Component {
        id: entryComponent
        ItemDelegate {
            id: entryItem
            readonly property var entry: parent ? parent.entry : ({})
            readonly property color tint: menuRoot.toneColor(entry.tone)
            objectName: "accountMenuEntry_" + entry.value
            text: entry.label
            implicitHeight: 48
            leftPadding: 12
            rightPadding: 12
            hoverEnabled: true
            background: Rectangle {
                color: entryItem.down ? AppTheme.alpha(entryItem.tint, 0.12)
                     : entryItem.hovered ? AppTheme.alpha(entryItem.tint, 0.06) : "transparent"
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 10
                    color: AppTheme.alpha(entryItem.tint, 0.10)
                    AuthIcon { anchors.centerIn: parent; name: entryItem.entry.icon; size: 18; color: entryItem.tint }
                }
                AppText {
                    Layout.fillWidth: true
                    role: AppTheme.bodyMedium
                    font.weight: Font.Medium
                    color: entryItem.tint
                    text: entryItem.text
                    elide: Text.ElideRight
                }
            }
            onClicked: {
                const value = entry.value
                popup.close()
                controller.handle(value)
            }
        }
    }
}
