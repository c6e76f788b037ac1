pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "/documents" ("Tài liệu"): the ERP's documents. The user the ERP refuses sees why; otherwise the tabs
// their flags give, one search field for every tab, the selection bar of "Tài liệu" and the "Tạo" button.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property DocumentsPageModel model: pageModel
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "documentsPage"
    color: AppTheme.pageBackground

    DocumentsPageModel { id: pageModel }

    // The desktop's pull to refresh: F5 (or Ctrl+R) reloads the tab on screen.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: page.visible && pageModel.access === DocumentsPageState.Granted
        onActivated: pageModel.refresh(pageModel.currentKind)
    }

    Rectangle {
        id: appBar
        visible: !page.wide
        width: parent.width
        height: visible ? 56 : 0
        color: AppTheme.bar
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Tài liệu"
        }
    }

    Item {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: pageModel.access === DocumentsPageState.Checking
        }
        ErrorView {
            objectName: "documentsAccessError"
            anchors.fill: parent
            visible: pageModel.access === DocumentsPageState.Failed
            message: pageModel.accessError
            onRetry: pageModel.retryAccess()
        }
        EmptyState {
            objectName: "documentsNoAccess"
            anchors.fill: parent
            visible: pageModel.access === DocumentsPageState.NoAccess
            icon: "file-document"
            title: "Bạn chưa được cấp quyền dùng phần tài liệu"
            subtitle: "Cần được gắn hồ sơ nhân sự hoặc cấp quyền trên web ERP."
        }

        ColumnLayout {
            id: view
            anchors.fill: parent
            spacing: 0
            visible: pageModel.access === DocumentsPageState.Granted

            Rectangle {
                objectName: "documentsBanner"
                Layout.fillWidth: true
                visible: pageModel.showBanner
                implicitHeight: bannerRow.implicitHeight + 20
                color: AppTheme.alpha(AppTokens.warning, 0.14)
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10
                    AppIcon { name: "alert"; size: 20; color: AppTokens.warning }
                    AppText {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Chưa kết nối Google hệ thống — chưa thể tạo hay chia sẻ tài liệu. Liên hệ quản trị viên."
                    }
                }
            }

            TextField {
                id: search
                objectName: "documentsSearch"
                Layout.fillWidth: true
                Layout.margins: 12
                leftPadding: 40
                placeholderText: pageModel.searchHint
                placeholderTextColor: AppTheme.textFaint
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                selectByMouse: true
                Accessible.name: pageModel.searchHint
                text: pageModel.searchText
                onTextEdited: pageModel.searchText = text
                background: Rectangle {
                    radius: AppTheme.inputRadius
                    color: AppTokens.inputFill
                    border.width: search.activeFocus ? 2 : 1
                    border.color: search.activeFocus ? AppTheme.brand : AppTheme.border
                    AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppTheme.textSecondary }
                }
            }

            Rectangle {
                objectName: "documentsSelectionBar"
                Layout.fillWidth: true
                visible: pageModel.selecting
                implicitHeight: 52
                color: AppTokens.brandTint
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8
                    DocumentsButton {
                        objectName: "documentsExitSelect"
                        iconName: "close"
                        label: ""
                        accessibleName: "Thoát chọn"
                        enabled: !pageModel.busy
                        onClicked: pageModel.exitSelect()
                    }
                    AppText {
                        objectName: "documentsSelectedCount"
                        Layout.fillWidth: true
                        font.weight: Font.Bold
                        text: pageModel.selectedCount + " đã chọn"
                    }
                    DocumentsButton {
                        objectName: "documentsBulkShare"
                        visible: pageModel.canShare
                        iconName: "account-plus"
                        label: "Chia sẻ"
                        enabled: pageModel.selectedCount > 0 && !pageModel.busy
                        onClicked: pageModel.bulkShare()
                    }
                    DocumentsButton {
                        objectName: "documentsBulkDelete"
                        iconName: "delete"
                        label: "Xoá"
                        danger: true
                        enabled: pageModel.selectedCount > 0 && !pageModel.busy
                        onClicked: pageModel.bulkDelete()
                    }
                }
            }

            ArrowTabBar {
                id: tabs
                objectName: "documentsTabs"
                Layout.fillWidth: true
                visible: !pageModel.selecting && pageModel.tabTitles.length > 1
                currentIndex: pageModel.currentTab
                onCurrentIndexChanged: pageModel.currentTab = currentIndex
                onTabChosen: index => pageModel.currentTab = index
                background: Rectangle { color: AppTheme.bar }
                Repeater {
                    model: pageModel.tabTitles
                    TabButton {
                        id: tabButton
                        required property string modelData
                        required property int index
                        objectName: "documentsTab" + index
                        // An equal share of the column's width (the bar's own width follows its tabs: a
                        // binding loop), never narrower than the title.
                        width: Math.max(implicitWidth, (tabs.parent.width - tabs.leftPadding - tabs.rightPadding
                                                        - tabs.spacing * (tabs.count - 1)) / Math.max(1, tabs.count))
                        Accessible.name: modelData
                        contentItem: AppText {
                            horizontalAlignment: Text.AlignHCenter
                            font.weight: tabButton.checked ? Font.Bold : Font.Normal
                            color: tabButton.checked ? AppTheme.brand : AppTheme.textSecondary
                            text: tabButton.modelData
                        }
                        background: Rectangle {
                            color: "transparent"
                            border.width: tabButton.visualFocus ? 2 : 0
                            border.color: AppTheme.brand
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 2
                                visible: tabButton.checked
                                color: AppTheme.brand
                            }
                        }
                    }
                }
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: pageModel.currentTab
                Repeater {
                    model: pageModel.tabKinds
                    DocumentTabSlot {
                        required property int modelData
                        required property int index
                        kind: modelData
                        page: pageModel
                        current: index === pageModel.currentTab
                        onCreateRequested: createSheet.open()
                        onRenameRequested: (id, name) => renameDialog.openFor(id, name)
                    }
                }
            }
        }

        DocumentsButton {
            objectName: "documentsCreate"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            visible: pageModel.canCreate
            filled: true
            iconName: "plus"
            label: "Tạo"
            onClicked: createSheet.open()
        }
    }

    CreateDocumentSheet { id: createSheet; model: pageModel }
    RenameDocumentDialog { id: renameDialog; model: pageModel }
}
