pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "TASK CON" of a new task: the drafts (a tap edits one, the cross removes it) and "Thêm task con".
Column {
    id: section

    property SubtaskDraftsModel drafts: null
    signal editRequested(int position)
    signal removeRequested(int position)

    spacing: 8

    Row {
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "clipboard-list"
            size: 16
            color: AppTheme.textSecondary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.labelMedium
            font.pixelSize: AppTheme.labelMedium.size
            font.weight: Font.DemiBold
            font.letterSpacing: 0.8
            color: AppTheme.textSecondary
            text: "TASK CON"
        }
        Rectangle {
            visible: section.drafts !== null && section.drafts.count > 0
            anchors.verticalCenter: parent.verticalCenter
            width: countText.implicitWidth + 12
            height: 18
            radius: 9
            color: AppTokens.brandTint
            AppText {
                id: countText
                anchors.centerIn: parent
                role: AppTheme.labelSmall
                color: AppTheme.brand
                text: section.drafts ? String(section.drafts.count) : ""
            }
        }
    }

    Repeater {
        model: section.drafts
        delegate: Rectangle {
            id: row
            required property int index
            required property string title
            required property string assigneeName
            required property string assigneeAvatar
            required property string dueText
            required property bool hasDetails
            objectName: "subtaskDraftRow"
            width: section.width
            height: Math.max(52, rowColumn.implicitHeight + 20)
            radius: 12
            color: AppTheme.surface
            border.color: AppTheme.border
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: section.editRequested(row.index)
            }
            FocusableArea {
                anchors.fill: parent
                name: row.title
                radius: 12
                onActivated: section.editRequested(row.index)
            }
            Rectangle {
                id: circle
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                color: "transparent"
                border.width: 1.5
                border.color: AppTheme.outline
            }
            Column {
                id: rowColumn
                anchors.left: circle.right
                anchors.leftMargin: 10
                anchors.right: remove.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AppText {
                    width: parent.width
                    role: AppTheme.bodyMedium
                    font.pixelSize: AppTheme.scaled(14)
                    font.weight: Font.Medium
                    color: AppTheme.textPrimary
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    text: row.title
                }
                Row {
                    visible: row.hasDetails
                    spacing: 12
                    Row {
                        visible: row.assigneeName !== ""
                        spacing: 4
                        UserAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 8
                            imageUrl: row.assigneeAvatar
                            displayName: row.assigneeName
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            role: AppTheme.bodySmall
                            color: AppTheme.textSecondary
                            text: row.assigneeName
                        }
                    }
                    Row {
                        visible: row.dueText !== ""
                        spacing: 4
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "clock"
                            size: 14
                            color: AppTheme.textSecondary
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            role: AppTheme.bodySmall
                            color: AppTheme.textSecondary
                            text: row.dueText
                        }
                    }
                }
            }
            AppIcon {
                id: remove
                objectName: "removeSubtaskDraft"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "close"
                size: 18
                color: AppTheme.textSecondary
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: section.removeRequested(row.index)
                }
            }
        }
    }

    Rectangle {
        objectName: "addSubtaskTile"
        width: parent.width
        height: 48
        radius: 12
        color: AppTokens.brandTint
        border.color: AppTheme.brand
        Row {
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "plus"
                size: 18
                color: AppTheme.brand
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.labelLarge
                color: AppTheme.brand
                text: "Thêm task con"
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.editRequested(-1)
        }
        FocusableArea {
            anchors.fill: parent
            name: "Thêm task con"
            radius: 12
            onActivated: section.editRequested(-1)
        }
    }
}
