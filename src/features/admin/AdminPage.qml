pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Admin

// "Quản trị nhân sự" (the "/admin" branch): the head count online / total, a name search, then who is
// online and who is not, each with their last activity or sign-in and the account menu.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property HrAdminPageModel staff: staffModel

    objectName: "adminPage"
    color: AppTheme.pageBackground

    HrAdminPageModel { id: staffModel }

    component SectionHeader: AppText {
        width: parent ? parent.width : 0
        topPadding: 8
        bottomPadding: 4
        role: AppTheme.labelMedium
        font.weight: Font.Bold
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        AppText {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Quản trị nhân sự"
        }
        Item {
            objectName: "adminRefresh"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            AppIcon { anchors.centerIn: parent; name: "refresh"; size: 22; color: AppTheme.textPrimary }
            MouseArea { id: refreshMouse; anchors.fill: parent; hoverEnabled: true; onClicked: staffModel.refresh() }
            FocusableArea { anchors.fill: parent; radius: 20; name: "Làm mới"; onActivated: staffModel.refresh() }
            AppToolTip { visible: refreshMouse.containsMouse; text: "Làm mới" }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: staffModel.state === HrAdminState.Loading
        running: visible
    }
    AppText {
        objectName: "adminError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        wrapMode: Text.Wrap
        visible: staffModel.state === HrAdminState.Failed
        color: AppTheme.error
        text: "Lỗi tải dữ liệu: " + staffModel.errorText
    }

    Flickable {
        id: flick
        visible: staffModel.state === HrAdminState.Ready
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: Math.max(content.height + 24, height + 1) // always scrollable
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            x: 16
            y: 16
            width: Math.min(720, flick.width - 32)
            spacing: 8

            Rectangle {
                objectName: "adminSummary"
                width: parent.width
                height: 96
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
                Column {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AppText {
                        color: AppTheme.textSecondary
                        text: "Nhân sự Kestrovane"
                    }
                    Row {
                        AppText {
                            objectName: "adminOnlineCount"
                            role: AppTheme.headlineSmall
                            font.weight: Font.Bold
                            color: AppTheme.brand
                            text: String(staffModel.onlineCount)
                        }
                        AppText {
                            objectName: "adminTotal"
                            role: AppTheme.headlineSmall
                            font.weight: Font.Bold
                            text: " / " + staffModel.total + " online"
                        }
                    }
                }
                Column {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Repeater {
                        model: [{ icon: "check-circle", value: staffModel.onlineCount, on: true },
                                { icon: "close", value: staffModel.total - staffModel.onlineCount, on: false }]
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            width: chipRow.implicitWidth + 16
                            height: 26
                            radius: 13
                            color: chip.modelData.on ? AppTokens.brandTint : AppTheme.surfaceContainerHigh
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: chip.modelData.icon
                                    size: 14
                                    color: chip.modelData.on ? AppTheme.brand : AppTheme.textSecondary
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    role: AppTheme.labelSmall
                                    color: chip.modelData.on ? AppTheme.brand : AppTheme.textSecondary
                                    text: String(chip.modelData.value)
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 44
                radius: 22
                color: AppTokens.inputFill
                border.width: search.activeFocus ? 2 : 1
                border.color: search.activeFocus ? AppTheme.brand : AppTheme.border
                AppIcon {
                    id: magnifier
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: AppTheme.textSecondary
                }
                TextField {
                    id: search
                    objectName: "adminSearch"
                    anchors.left: magnifier.right
                    anchors.leftMargin: 6
                    anchors.right: clear.left
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: "Tìm theo tên..."
                    placeholderTextColor: AppTheme.textFaint
                    color: AppTheme.textPrimary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(15)
                    background: Item {}
                    onTextEdited: staffModel.query = text
                }
                Item {
                    id: clear
                    objectName: "adminSearchClear"
                    visible: search.text !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: visible ? 32 : 0
                    height: 32
                    AppIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.textSecondary }
                    MouseArea { anchors.fill: parent; onClicked: { search.text = ""; staffModel.query = "" } }
                }
            }

            SectionHeader {
                objectName: "adminOnlineHeader"
                visible: onlineRepeater.count > 0
                color: AppTheme.brand
                text: "ĐANG ONLINE (" + onlineRepeater.count + ")"
            }
            Repeater {
                id: onlineRepeater
                model: staffModel.online
                delegate: StaffTile { width: content.width }
            }
            SectionHeader {
                objectName: "adminOfflineHeader"
                visible: offlineRepeater.count > 0
                color: AppTheme.textSecondary
                text: "NGOẠI TUYẾN (" + offlineRepeater.count + ")"
            }
            Repeater {
                id: offlineRepeater
                model: staffModel.offline
                delegate: StaffTile { width: content.width }
            }
            AppText {
                objectName: "adminNoMatch"
                visible: staffModel.noMatch
                width: parent.width
                topPadding: 24
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.textSecondary
                text: staffModel.noMatchText
            }
            Item { width: 1; height: 24 }
        }
    }
}
