pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// One person's access: their documents (" (đã xoá)" for those in the trash), revoke one or all, and
// "Cấp thêm tài liệu" for staff. Whatever it changed is reported however it is closed.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property PersonAccessState s: host ? host.state as PersonAccessState : null

    objectName: "personAccessSheet"
    implicitHeight: frame.implicitHeight

    DraggableSheet {
        id: frame
        anchors.fill: parent
        windowHeight: body.host.windowHeight
        wide: body.host.wide
        fraction: 0.9
        wideHeight: header.implicitHeight + Math.max(160, docs.contentHeight) + 60
        onDismissRequested: body.host.sheet.close()

        ColumnLayout {
            id: header
            x: 16
            width: frame.width - 32
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ErpAvatar { name: body.s.name; size: 44 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 6
                        AppText { objectName: "personName"; Layout.fillWidth: true; font.weight: Font.Bold; elide: Text.ElideRight; text: body.s.name }
                        Pill {
                            objectName: "personFormer"
                            visible: body.s.former
                            ink: AppTokens.warning
                            text: "Đã nghỉ"
                        }
                    }
                    AppText {
                        Layout.fillWidth: true
                        visible: text !== ""
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        role: AppTheme.bodySmall
                        color: AppTheme.textSecondary
                        text: body.s.details
                    }
                }
                DocumentsButton {
                    objectName: "personClose"
                    iconName: "close"
                    label: ""
                    accessibleName: "Đóng"
                    onClicked: body.host.sheet.closeWith(body.s.changed)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: grantButton.visible || revokeAllButton.visible
                DocumentsButton {
                    id: grantButton
                    objectName: "personGrantMore"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 42
                    visible: body.s.canGrant
                    enabled: !body.s.busy
                    iconName: "plus"
                    label: "Cấp thêm tài liệu"
                    onClicked: body.s.grantMore()
                }
                DocumentsButton {
                    id: revokeAllButton
                    objectName: "personRevokeAll"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 42
                    visible: body.s.loaded && body.s.count > 0
                    enabled: !body.s.busy
                    danger: true
                    iconName: "no-entry"
                    label: "Thu hồi tất cả"
                    onClicked: body.s.revokeAll()
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        }

        Item {
            id: area
            anchors.top: header.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            BusyIndicator {
                anchors.centerIn: parent
                visible: !body.s.loaded && body.s.loadError === ""
                running: visible
            }
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: body.s.loadError !== ""
                AppText { objectName: "personLoadError"; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; color: AppTheme.danger; text: body.s.loadError }
                DocumentsButton { Layout.alignment: Qt.AlignHCenter; label: "Thử lại"; onClicked: body.s.load() }
            }
            AppText {
                objectName: "personNoDocuments"
                anchors.centerIn: parent
                visible: body.s.loaded && body.s.count === 0
                color: AppTheme.textSecondary
                text: "Người này chưa được chia sẻ tài liệu nào."
            }
            ListView {
                id: docs
                objectName: "personDocuments"
                anchors.fill: parent
                clip: true
                model: body.s.documents
                boundsBehavior: frame.wide ? Flickable.StopAtBounds : Flickable.DragOverBounds
                ScrollBar.vertical: AppScrollBar {}
                onVerticalOvershootChanged: frame.follow(docs)
                onContentYChanged: frame.follow(docs)
                delegate: ItemDelegate {
                    id: doc
                    required property string permId
                    required property string title
                    required property string subtitle
                    required property string docType
                    required property bool trashed
                    readonly property color typeColor: docType === "sheet" ? AppTheme.brand : AppTokens.info
                    objectName: "personDoc_" + permId
                    width: ListView.view.width
                    height: 60
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: title
                    onClicked: body.s.open(doc.permId)
                    Keys.onReturnPressed: body.s.open(doc.permId)
                    background: Rectangle {
                        color: doc.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
                        border.width: doc.visualFocus ? 2 : 0
                        border.color: AppTheme.brand
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Rectangle {
                            implicitWidth: 40; implicitHeight: 40; radius: 10
                            color: AppTheme.alpha(doc.typeColor, 0.12)
                            AppIcon { anchors.centerIn: parent; name: doc.docType === "sheet" ? "table" : "file-document"; size: 22; color: doc.typeColor }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText { objectName: "personDocTitle"; Layout.fillWidth: true; elide: Text.ElideRight; font.weight: Font.DemiBold; opacity: doc.trashed ? 0.55 : 1; text: doc.title }
                            AppText { Layout.fillWidth: true; elide: Text.ElideRight; role: AppTheme.bodySmall; color: AppTheme.textSecondary; text: doc.subtitle }
                        }
                        DocumentsButton {
                            objectName: "personDocRevoke"
                            iconName: "close"
                            label: ""
                            danger: true
                            accessibleName: "Thu hồi quyền"
                            enabled: !body.s.busy
                            onClicked: body.s.revokeOne(doc.permId)
                        }
                    }
                }
            }
        }
    }
}
