pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "Chia sẻ "<name>"": the permissions held on one document (role chips, revoke one, revoke several in
// revoke mode) and the form that shares it with more people. On wide windows the picker replaces the
// content; on narrow ones the sheet is dragged by its handle or its list.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property DocumentShareState s: host ? host.state as DocumentShareState : null

    objectName: "documentShareSheet"
    implicitHeight: frame.implicitHeight

    DraggableSheet {
        id: frame
        anchors.fill: parent
        windowHeight: body.host.windowHeight
        wide: body.host.wide
        fraction: 0.85
        wideHeight: body.s.inlinePicker ? body.host.windowHeight : column.implicitHeight + 48
        onDismissRequested: body.host.sheet.close()

        Flickable {
            id: flick
            objectName: "shareSheetList"
            anchors.fill: parent
            visible: !body.s.inlinePicker
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 24
            boundsBehavior: frame.wide ? Flickable.StopAtBounds : Flickable.DragOverBounds
            ScrollBar.vertical: AppScrollBar {}
            onVerticalOvershootChanged: frame.follow(flick)
            onContentYChanged: frame.follow(flick)

            ColumnLayout {
                id: column
                x: 20
                width: flick.width - 40
                spacing: 10

                AppText {
                    objectName: "shareSheetTitle"
                    Layout.fillWidth: true
                    role: AppTheme.titleMedium
                    font.weight: Font.Bold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    text: body.s.title
                }

                RowLayout {
                    Layout.fillWidth: true
                    AppText { Layout.fillWidth: true; font.weight: Font.Bold; color: AppTheme.textSecondary; text: "Đang có quyền" }
                    DocumentsButton {
                        objectName: "shareRevokeMode"
                        visible: body.s.loaded && permRows.count > 0
                        label: body.s.revokeMode ? "Xong" : "Thu hồi nhiều"
                        onClicked: body.s.toggleRevokeMode()
                    }
                }

                RowLayout {
                    objectName: "shareNotSynced"
                    Layout.fillWidth: true
                    visible: body.s.loaded && !body.s.synced
                    spacing: 8
                    AppIcon { name: "alert"; size: 18; color: AppTokens.warning }
                    AppText {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: AppTokens.warning
                        text: "Chưa đồng bộ được với Google — hiển thị dữ liệu đã lưu."
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: body.s.loadError !== ""
                    AppText { objectName: "shareLoadError"; Layout.fillWidth: true; wrapMode: Text.Wrap; color: AppTheme.danger; text: body.s.loadError }
                    DocumentsButton { label: "Thử lại"; onClicked: body.s.load() }
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 28; implicitHeight: 28
                    visible: !body.s.loaded && body.s.loadError === ""
                    running: visible
                }
                AppText {
                    objectName: "shareNobody"
                    visible: body.s.loaded && permRows.count === 0
                    color: AppTheme.textSecondary
                    text: "Chưa chia sẻ cho ai."
                }

                Repeater {
                    id: permRows
                    model: body.s.permissions
                    delegate: Rectangle {
                        id: perm
                        required property string permId
                        required property string name
                        required property string email
                        required property string role
                        required property string roleLabel
                        required property bool marked
                        objectName: "permRow_" + permId
                        Layout.fillWidth: true
                        implicitHeight: 56
                        radius: 8
                        color: perm.marked ? AppTokens.dangerTint : "transparent"
                        border.width: perm.activeFocus ? 2 : 0
                        border.color: AppTheme.brand
                        activeFocusOnTab: body.s.revokeMode
                        Accessible.role: Accessible.ListItem
                        Accessible.name: name
                        Keys.onSpacePressed: body.s.toggleMarked(perm.permId)
                        Keys.onReturnPressed: body.s.toggleMarked(perm.permId)
                        TapHandler {
                            enabled: body.s.revokeMode
                            onTapped: body.s.toggleMarked(perm.permId)
                        }
                        RowLayout {
                            anchors.fill: parent
                            spacing: 10
                            CheckBox {
                                visible: body.s.revokeMode
                                checked: perm.marked
                                focusPolicy: Qt.NoFocus
                                Accessible.name: "Chọn " + perm.name
                                onClicked: body.s.toggleMarked(perm.permId)
                            }
                            ErpAvatar { name: perm.name; size: 34 }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText { objectName: "permName"; Layout.fillWidth: true; elide: Text.ElideRight; font.weight: Font.DemiBold; text: perm.name }
                                AppText {
                                    objectName: "permEmail"
                                    Layout.fillWidth: true
                                    visible: perm.email !== ""
                                    elide: Text.ElideRight
                                    role: AppTheme.bodySmall
                                    color: AppTheme.textSecondary
                                    text: perm.email
                                }
                            }
                            AppText { visible: body.s.revokeMode; font.weight: Font.DemiBold; text: perm.roleLabel }
                            RoleChip {
                                visible: !body.s.revokeMode
                                role: perm.role
                                roleLabel: perm.roleLabel
                                onPicked: chosen => body.s.changeRole(perm.permId, chosen)
                            }
                            DocumentsButton {
                                objectName: "permRevoke"
                                visible: !body.s.revokeMode
                                iconName: "close"
                                label: ""
                                danger: true
                                accessibleName: "Thu hồi quyền"
                                onClicked: body.s.revoke(perm.permId)
                            }
                        }
                    }
                }

                DocumentsButton {
                    objectName: "shareBulkRevoke"
                    Layout.fillWidth: true
                    visible: body.s.revokeMode && permRows.count > 0
                    filled: true
                    danger: true
                    iconName: body.s.revoking ? "" : "no-entry"
                    label: "Thu hồi " + body.s.revokeCount + " quyền"
                    enabled: body.s.revokeCount >= 1 && !body.s.revoking
                    onClicked: body.s.bulkRevoke()
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                AppText { font.weight: Font.Bold; color: AppTheme.textSecondary; text: "Thêm người" }

                ShareForm {
                    Layout.fillWidth: true
                    form: body.s
                    wide: body.host.wide
                    shareLabel: body.s.pickedCount > 0 ? "Chia sẻ cho " + body.s.pickedCount + " người" : "Chia sẻ"
                    onShareRequested: body.s.share()
                }
            }
        }

        Repeater {
            model: body.s.inlinePicker ? 1 : 0
            delegate: EmployeePickerView {
                id: inlineView
                width: frame.width
                height: frame.height - 20
                inline: true
                picker: EmployeePicker {
                    alreadyGranted: body.s.alreadyGrantedIds()
                    initiallySelected: body.s.pickedIds
                }
                onDone: body.s.pickerDone(inlineView.picker)
                onBack: body.s.inlinePicker = false
            }
        }
    }
}
