import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Chat

// The room's header while the in-chat search is open: the field, the status ("<i> / <n>", "Lỗi",
// "Không có" or a spinner while a request runs), the two step buttons and the close button.
Rectangle {
    id: bar

    required property InChatSearch search

    objectName: "inChatSearchBar"
    onVisibleChanged: if (visible) field.forceActiveFocus()
    color: AppTheme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    TextField {
        id: field
        objectName: "inChatSearchField"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: status.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: "Tìm kiếm trong đoạn chat…"
        placeholderTextColor: AppTheme.textSecondary
        Accessible.name: "Tìm kiếm trong đoạn chat"
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        color: AppTheme.textPrimary
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText
        background: Rectangle {
            radius: AppTheme.inputRadius
            color: AppTheme.alpha(AppTheme.textPrimary, AppTheme.dark ? 0.08 : 0.06)
            border.width: field.activeFocus ? 1.5 : 0
            border.color: ChatColors.accent
        }
        onTextEdited: bar.search.textEdited(text)
        Keys.onEscapePressed: bar.search.closeSearch()
        Component.onCompleted: text = bar.search.fieldText
        Connections {
            target: bar.search
            function onFieldTextChanged() {
                if (field.text !== bar.search.fieldText)
                    field.text = bar.search.fieldText
            }
        }
    }

    Row {
        id: status
        anchors.right: buttons.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.search.query !== ""
        BusyIndicator {
            objectName: "inChatSearchSpinner"
            visible: bar.search.spinnerShown
            running: visible
            width: 14
            height: 14
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "inChatSearchStatus"
            visible: !bar.search.spinnerShown
            anchors.verticalCenter: parent.verticalCenter
            text: bar.search.statusText
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.Medium
            color: bar.search.failed ? ChatColors.danger : AppTheme.textSecondary
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        SearchHeaderButton {
            objectName: "searchOlder"
            iconName: "chevron-up"
            tip: "Kết quả trước"
            enabled: bar.search.canOlder
            onClicked: bar.search.step(1)
        }
        SearchHeaderButton {
            objectName: "searchNewer"
            iconName: "chevron-down"
            tip: "Kết quả tiếp theo"
            enabled: bar.search.canNewer
            onClicked: bar.search.step(-1)
        }
        SearchHeaderButton {
            objectName: "searchClose"
            iconName: "close"
            tip: "Đóng tìm kiếm"
            onClicked: bar.search.closeSearch()
        }
    }
}
