pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// One tab of the documents page: a spinner, an error with "Thử lại", its rows or an empty state. The
// lists of the user's documents ask for the next page when scrolled to within 200 px of their end.
Item {
    id: list

    required property int kind
    required property DocumentsPageState page
    required property DocumentTab tab
    readonly property bool documentList: kind === DocumentsPageState.All || kind === DocumentsPageState.Mine
    readonly property bool selecting: kind === DocumentsPageState.Mine && page.selecting

    signal createRequested()
    signal renameRequested(string id, string name)

    objectName: "documentList" + kind

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: list.tab.status === DocumentTab.Loading
    }
    ErrorView {
        anchors.fill: parent
        visible: list.tab.status === DocumentTab.Failed
        message: list.tab.errorText
        onRetry: list.page.retry(list.kind)
    }
    EmptyState {
        objectName: "documentEmpty" + list.kind
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        visible: list.tab.status === DocumentTab.Loaded && rows.count === 0
        icon: list.tab.emptyIcon
        title: list.tab.emptyTitle
        subtitle: list.tab.emptyText
        action: list.tab.emptyCreate ? createAction : null
    }
    Component {
        id: createAction
        DocumentsButton {
            objectName: "documentEmptyCreate"
            iconName: "plus"
            label: "Tạo tài liệu"
            onClicked: list.createRequested()
        }
    }

    ListView {
        id: rows
        objectName: "documentRows" + list.kind
        anchors.fill: parent
        visible: list.tab.status === DocumentTab.Loaded
        clip: true
        model: list.tab.rows
        bottomMargin: list.documentList ? 88 : 16
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        onContentYChanged: {
            if (list.documentList && contentHeight > 0 && contentY + height >= contentHeight + bottomMargin - 200)
                list.page.loadMore()
        }
        onCountChanged: {
            if (list.documentList && count > 0 && contentHeight <= height)
                list.page.loadMore()
        }

        // One delegate per kind of row: a section header, the "load more" spinner and an item (a
        // document, a shared document or a person) each make only their own parts.
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: DocumentRowKind.Section
                Item {
                    id: section
                    required property string name
                    required property int count
                    objectName: "documentSection"
                    width: ListView.view.width
                    height: 40
                    // The label in capitals and a pill with the count.
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        spacing: 8
                        AppText {
                            objectName: "documentSectionLabel"
                            role: AppTheme.labelLarge
                            color: AppTheme.textSecondary
                            font.weight: Font.Bold
                            textFormat: Text.PlainText
                            text: section.name
                        }
                        Rectangle {
                            radius: 9
                            implicitWidth: pill.implicitWidth + 14
                            implicitHeight: 18
                            color: AppTheme.alpha(AppTheme.textSecondary, 0.12)
                            AppText { id: pill; anchors.centerIn: parent; role: AppTheme.bodySmall; text: section.count }
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
            DelegateChoice {
                roleValue: DocumentRowKind.LoadMore
                Item {
                    width: ListView.view.width
                    height: 48
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        running: true
                    }
                }
            }
            DelegateChoice {
                FocusScope {
                    id: row

                    required property int index
                    required property int kind
                    required property string rowId
                    required property string name
                    required property string subtitle
                    required property bool isSheet
                    required property string webLink
                    required property bool selected
                    required property int count
                    required property bool former
                    required property string initials
                    required property string avatarColor
                    readonly property bool isDoc: kind === DocumentRowKind.Document
                    readonly property color typeColor: isSheet ? AppTheme.brand : AppTokens.info

                    function activate() {
                        if (row.kind === DocumentRowKind.Person) {
                            list.page.openPerson(row.rowId)
                            return
                        }
                        if (list.selecting && row.isDoc)
                            list.page.toggleDoc(row.rowId)
                        else
                            list.page.openLink(row.webLink)
                    }
                    function openMenu() {
                        // Under the row's "⋮" button, its right edge on the button's. Made when asked for: a
                        // menu in every row would cost each row a popup and its four entries.
                        if (!row.isDoc || list.selecting)
                            return
                        const menu = rowMenu.createObject(row, { rowId: row.rowId, rowName: row.name, webLink: row.webLink }) as Menu
                        menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
                    }

                    objectName: "documentRow_" + rowId
                    width: ListView.view.width
                    height: 64
                    activeFocusOnTab: true
                    Accessible.role: Accessible.ListItem
                    Accessible.name: name
                    Keys.onReturnPressed: activate()
                    Keys.onEnterPressed: activate()
                    Keys.onSpacePressed: activate()
                    Keys.onMenuPressed: openMenu()
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                            row.openMenu()
                            event.accepted = true
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: row.selected ? AppTokens.brandTint
                             : mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
                        border.width: row.activeFocus ? 2 : 0
                        border.color: AppTheme.brand
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 8
                        spacing: 12

                        // Leading: the selection circle, the type square or the person's initials.
                        Item {
                            implicitWidth: 42
                            implicitHeight: 42
                            Rectangle {
                                anchors.centerIn: parent
                                visible: list.selecting && row.isDoc
                                width: 24; height: 24; radius: 12
                                color: row.selected ? AppTheme.brand : "transparent"
                                border.width: row.selected ? 0 : 2
                                border.color: AppTheme.outline
                                AppIcon { anchors.centerIn: parent; visible: row.selected; name: "check"; size: 16; color: AppTheme.onBrand }
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: !(list.selecting && row.isDoc) && row.kind !== DocumentRowKind.Person
                                radius: 10
                                color: AppTheme.alpha(row.typeColor, 0.12)
                                AppIcon { anchors.centerIn: parent; name: row.isSheet ? "table" : "file-document"; size: 22; color: row.typeColor }
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: row.kind === DocumentRowKind.Person
                                radius: 21
                                color: AppTheme.alpha(row.avatarColor, 0.14)
                                AppText {
                                    anchors.centerIn: parent
                                    font.weight: Font.Bold
                                    font.pixelSize: 16 // fixed: avatar initials, sized with the avatar
                                    color: row.avatarColor
                                    textFormat: Text.PlainText
                                    text: row.initials
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                spacing: 6
                                AppText {
                                    objectName: "documentRowName"
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.weight: Font.DemiBold
                                    color: AppTheme.textPrimary
                                    textFormat: Text.PlainText
                                    text: row.name
                                }
                                Rectangle {
                                    visible: row.former
                                    radius: 8
                                    implicitWidth: formerText.implicitWidth + 12
                                    implicitHeight: 18
                                    color: AppTheme.alpha(AppTokens.warning, 0.14)
                                    AppText { id: formerText; anchors.centerIn: parent; role: AppTheme.bodySmall; color: AppTokens.warning; text: "Đã nghỉ" }
                                }
                            }
                            AppText {
                                objectName: "documentRowSubtitle"
                                Layout.fillWidth: true
                                visible: text.length > 0
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                role: AppTheme.bodySmall
                                color: AppTheme.textSecondary
                                textFormat: Text.PlainText
                                text: row.subtitle
                            }
                        }

                        Rectangle {
                            visible: row.kind === DocumentRowKind.Person
                            radius: 10
                            implicitWidth: countText.implicitWidth + 14
                            implicitHeight: 22
                            color: row.count > 0 ? AppTokens.brandTint : AppTheme.alpha(AppTheme.textSecondary, 0.10)
                            AppText {
                                id: countText
                                anchors.centerIn: parent
                                role: AppTheme.bodySmall
                                color: row.count > 0 ? AppTheme.brand : AppTheme.textSecondary
                                text: row.count + " tài liệu"
                            }
                        }
                        AppIcon { visible: row.kind === DocumentRowKind.Person; name: "chevron-right"; size: 20; color: AppTheme.textSecondary }
                        AppIcon { visible: row.kind === DocumentRowKind.Shared; name: "open-in-new"; size: 20; color: AppTheme.textSecondary }
                        DocumentsButton {
                            id: menuButton
                            objectName: "documentRowMenu"
                            visible: row.isDoc && !list.selecting
                            iconName: "dots-vertical"
                            label: ""
                            accessibleName: "Thao tác"
                            onClicked: row.openMenu()
                        }
                    }

                    MouseArea {
                        id: mouse
                        anchors.fill: parent
                        anchors.rightMargin: row.isDoc && !list.selecting ? 56 : 0
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: mouseEvent => {
                            row.forceActiveFocus()
                            if (mouseEvent.button === Qt.RightButton)
                                row.openMenu()
                            else
                                row.activate()
                        }
                        onPressAndHold: mouseEvent => {
                            if (mouseEvent.button === Qt.LeftButton && row.isDoc && list.kind === DocumentsPageState.Mine
                                    && !list.selecting)
                                list.page.enterSelect(row.rowId)
                        }
                    }
                }
            }
        }
    }

    // A document row's menu, made when it opens and gone when it closes.
    Component {
        id: rowMenu
        Menu {
            id: menu
            required property string rowId
            required property string rowName
            required property string webLink
            padding: 4
            onClosed: menu.destroy()
            background: Rectangle {
                implicitWidth: 200
                color: AppTheme.menuSurface
                radius: AppTheme.menuRadius
                border.color: AppTheme.border
            }
            RowMenuItem { objectName: "documentMenuOpen"; text: "Mở"; onTriggered: list.page.openLink(menu.webLink) }
            RowMenuItem {
                objectName: "documentMenuShare"
                text: "Chia sẻ"
                visible: list.page.canShare
                height: visible ? 40 : 0
                onTriggered: list.page.share(menu.rowId)
            }
            RowMenuItem {
                objectName: "documentMenuRename"
                text: "Đổi tên"
                onTriggered: list.renameRequested(menu.rowId, menu.rowName)
            }
            RowMenuItem { objectName: "documentMenuDelete"; text: "Xoá"; onTriggered: list.page.deleteDocument(menu.rowId) }
        }
    }

    // An entry of a row's menu, drawn as the app's other menus draw theirs.
    component RowMenuItem: MenuItem {
        id: entry
        height: 40
        Accessible.name: text
        contentItem: Text {
            leftPadding: 4
            text: entry.text
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            color: AppTheme.textPrimary
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: entry.highlighted || entry.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
            radius: 6
        }
    }
}
