pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Auth

// The vertical-ellipsis button at the end of a person's row and its menu of administrator actions.
// The host passes the row's profile and whether it is the viewer's own row; AccountMenuController
// decides the entries and runs the chosen action.
Item {
    id: menuRoot

    property profile person
    property bool ownRow: false

    readonly property alias controller: controller
    // The open menu; null while closed (a row holds no menu until it is asked for).
    property Popup popup: null

    objectName: "accountActionMenu"
    implicitWidth: 36
    implicitHeight: 36

    function toneColor(tone) {
        switch (tone) {
        case "secondary": return AppTheme.brand
        case "success": return AppTheme.brand
        case "warning": return AppTokens.warning
        case "error": return AppTheme.error
        default: return AppTheme.textSecondary
        }
    }

    AccountActionsWatch { id: actionsWatch }

    // Made when asked for and gone once closed: a list of people holds no menus.
    // (The property turns null by itself once the closed menu is destroyed.)
    function openMenu() {
        if (popup === null)
            popup = menuComponent.createObject(menuRoot) as Popup
        openedByKeyboard = menuButton.visualFocus
        popup.open()
    }
    // Whether the open menu came from the keyboard: the focus that comes back to "⋮" shows its ring then.
    property bool openedByKeyboard: false

    AccountMenuController {
        id: controller
        person: menuRoot.person
        ownRow: menuRoot.ownRow
        actions: actionsWatch.value
    }

    ToolButton {
        id: menuButton
        objectName: "accountMenuButton"
        anchors.fill: parent
        hoverEnabled: true
        contentItem: AuthIcon { name: "dots-vertical"; size: 20; color: AppTheme.textSecondary }
        background: Rectangle {
            radius: width / 2
            color: menuButton.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.07) : "transparent"
            border.width: menuButton.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        onClicked: menuRoot.openMenu()
    }

    Component {
        id: menuComponent
        Popup {
            id: menuPopup
            objectName: "accountMenuPopup"
            y: menuRoot.height + 4
            x: menuRoot.width - width
            width: 240
            // Kept inside the window: near the bottom it moves up rather than running off the edge.
            margins: 8
            padding: 0
            topPadding: 6
            bottomPadding: 6
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            // Closed with the focus dropped (as Qt leaves it), the focus goes back to "⋮", as a menu
            // gives it back to what opened it; a click elsewhere that took the focus keeps it.
            onClosed: {
                const now = menuRoot.Window.activeFocusItem
                if (now === null || now === menuRoot.Window.contentItem)
                    menuButton.forceActiveFocus(menuRoot.openedByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
                destroy()
            }
            // Opened from the keyboard, Tab or the arrows walk its entries and Space or Return picks one.
            focus: true

            background: Rectangle {
                radius: 14
                color: AppTheme.menuSurface
                border.width: 1
                border.color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.08) : AppTheme.border
            }

            // The popup's content item holds the column, which fills it.
            Column {
                anchors.fill: parent
                Repeater {
                    model: controller.entries
                    // A row is an entry or a divider.
                    delegate: Item {
                        id: row
                        required property var modelData
                        readonly property bool isDivider: !!modelData.divider
                        readonly property color tint: menuRoot.toneColor(modelData.tone)
                        width: menuPopup.width
                        implicitHeight: isDivider ? 9 : 48

                        Rectangle {
                            visible: row.isDivider
                            anchors.centerIn: parent
                            width: parent.width - 24
                            height: 1
                            color: AppTheme.divider
                        }

                        ItemDelegate {
                            id: entryItem
                            visible: !row.isDivider
                            anchors.fill: parent
                            objectName: "accountMenuEntry_" + row.modelData.value
                            focusPolicy: Qt.StrongFocus
                            // The arrows walk the entries as Tab does (round, within the menu).
                            Keys.onDownPressed: entryItem.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onUpPressed: entryItem.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            text: row.modelData.label ?? ""
                            leftPadding: 12
                            rightPadding: 12
                            hoverEnabled: true
                            background: Rectangle {
                                color: entryItem.down ? AppTheme.alpha(row.tint, 0.12)
                                     : entryItem.hovered ? AppTheme.alpha(row.tint, 0.06) : "transparent"
                                border.width: entryItem.visualFocus ? 2 : 0
                                border.color: AppTheme.brand
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    implicitWidth: 34
                                    implicitHeight: 34
                                    radius: 10
                                    color: AppTheme.alpha(row.tint, 0.10)
                                    AuthIcon { anchors.centerIn: parent; name: row.modelData.icon ?? ""; size: 18; color: row.tint }
                                }
                                AppText {
                                    Layout.fillWidth: true
                                    role: AppTheme.bodyMedium
                                    font.weight: Font.Medium
                                    color: row.tint
                                    text: entryItem.text
                                    elide: Text.ElideRight
                                }
                            }
                            onClicked: {
                                const value = row.modelData.value
                                menuPopup.close()
                                controller.handle(value)
                            }
                        }
                    }
                }
            }
        }
    }
}
