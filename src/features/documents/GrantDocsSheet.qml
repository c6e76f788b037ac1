pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "Cấp thêm tài liệu": documents the person cannot open yet, searched and chosen, granted at a role.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property GrantDocsState s: host ? host.state as GrantDocsState : null

    objectName: "grantDocsSheet"
    implicitHeight: Math.round(host.windowHeight * 0.9)

    Connections {
        target: body.s
        function onGranted() { body.host.sheet.closeWith(true) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 40; height: 4; radius: 2
            color: AppTheme.alpha(AppTheme.textSecondary, 0.4)
        }
        RowLayout {
            Layout.fillWidth: true
            AppText { Layout.fillWidth: true; role: AppTheme.titleMedium; font.weight: Font.Bold; text: "Cấp thêm tài liệu" }
            DocumentsButton {
                objectName: "grantSelectAll"
                visible: body.s.selectableCount > 0
                label: body.s.allSelected ? "Bỏ chọn" : "Chọn tất cả (" + body.s.selectableCount + ")"
                onClicked: body.s.toggleAll()
            }
        }
        TextField {
            id: search
            objectName: "grantSearch"
            Layout.fillWidth: true
            leftPadding: 40
            placeholderText: "Tìm tài liệu theo tên"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyLarge.size
            selectByMouse: true
            Accessible.name: placeholderText
            onTextEdited: body.s.query = text
            background: Rectangle {
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: search.activeFocus ? 2 : 1
                border.color: search.activeFocus ? AppTheme.brand : AppTheme.border
                AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppTheme.textSecondary }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: !body.s.loaded && body.s.loadError === ""; running: visible }
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: body.s.loadError !== ""
                AppText { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; color: AppTheme.danger; text: body.s.loadError }
                DocumentsButton { Layout.alignment: Qt.AlignHCenter; label: "Thử lại"; onClicked: body.s.load() }
            }
            AppText {
                objectName: "grantEmpty"
                anchors.centerIn: parent
                visible: body.s.loaded && list.count === 0
                color: AppTheme.textSecondary
                text: body.s.emptyText
            }
            ListView {
                id: list
                objectName: "grantRows"
                anchors.fill: parent
                clip: true
                model: body.s.documents
                ScrollBar.vertical: AppScrollBar {}
                delegate: ItemDelegate {
                    id: row
                    required property string docId
                    required property string name
                    required property string docType
                    required property string typeLabel
                    required property bool hasAccess
                    required property bool selected
                    readonly property color typeColor: docType === "sheet" ? AppTheme.brand : AppTokens.info
                    objectName: "grantRow_" + docId
                    width: ListView.view.width
                    height: 56
                    enabled: !hasAccess
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: name
                    onClicked: body.s.toggle(row.docId)
                    Keys.onSpacePressed: body.s.toggle(row.docId)
                    background: Rectangle {
                        color: row.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
                        border.width: row.visualFocus ? 2 : 0
                        border.color: AppTheme.brand
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            implicitWidth: 40
                            implicitHeight: 40
                            CheckBox {
                                anchors.centerIn: parent
                                visible: !row.hasAccess
                                checked: row.selected
                                focusPolicy: Qt.NoFocus
                                onClicked: body.s.toggle(row.docId)
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                visible: row.hasAccess
                                name: row.docType === "sheet" ? "table" : "file-document"
                                size: 22
                                color: AppTheme.outline
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText { Layout.fillWidth: true; elide: Text.ElideRight; opacity: row.hasAccess ? 0.55 : 1; text: row.name }
                            AppText { role: AppTheme.bodySmall; color: AppTheme.textSecondary; text: row.typeLabel }
                        }
                        AppText {
                            objectName: "grantHasAccess"
                            visible: row.hasAccess
                            font.pixelSize: AppTheme.labelSmall.size
                            font.weight: Font.Bold
                            color: row.typeColor
                            text: "Đã có quyền"
                        }
                    }
                }
            }
        }
        RoleSegments {
            Layout.fillWidth: true
            role: body.s.role
            onPicked: chosen => body.s.role = chosen
        }
        Button {
            id: grantButton
            objectName: "grantSubmit"
            Layout.fillWidth: true
            implicitHeight: 46
            enabled: body.s.selectedCount >= 1 && !body.s.busy
            Accessible.name: "Cấp " + body.s.selectedCount + " tài liệu"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: body.s.grant()
            contentItem: Item {
                implicitHeight: 24
                BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; visible: body.s.busy; running: visible }
                AppText {
                    anchors.centerIn: parent
                    visible: !body.s.busy
                    color: AppTheme.onBrand
                    font.weight: Font.Bold
                    text: "Cấp " + body.s.selectedCount + " tài liệu"
                }
            }
            background: Rectangle {
                radius: 12
                color: grantButton.enabled ? AppTheme.brand : AppTokens.disabledButton
                border.width: grantButton.visualFocus ? 2 : 0
                border.color: AppTheme.textPrimary
            }
        }
    }
}
