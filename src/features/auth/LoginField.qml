import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme

// One of the login form's fields: a leading icon, the text input and optional trailing buttons.
// Focus shows as a thicker border, a soft brand glow and a brand icon (white in the dark theme),
// animated over 160 ms. The text comes from the form; edits go back through edited().
Item {
    id: field

    property string text
    property string iconName
    property string placeholder
    property bool masked: false
    property alias input: input
    default property alias trailing: trailingRow.data

    signal edited(string text)
    signal touched()
    signal accepted()

    readonly property bool focused: input.activeFocus
    property real focusLevel: focused ? 1 : 0
    Behavior on focusLevel { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

    implicitHeight: 52

    Rectangle {
        anchors.fill: frame
        anchors.margins: -4
        radius: frame.radius + 4
        color: AppTheme.alpha(AppTheme.brand, 0.16 * field.focusLevel)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 14
        color: AppTokens.inputFill
        border.width: 1 + 0.5 * field.focusLevel
        border.color: Qt.tint(AppTheme.dark ? AppTheme.outlineVariant : AppTheme.border,
                              AppTheme.alpha(AppTheme.brand, field.focusLevel))
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 6
        spacing: 10

        AuthIcon {
            name: field.iconName
            size: 20
            color: field.focused ? (AppTheme.dark ? "white" : AppTheme.brand) : AppTheme.textSecondary
            Behavior on color { ColorAnimation { duration: 160 } }
        }

        TextField {
            id: input
            objectName: "fieldInput"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: field.text
            placeholderText: field.placeholder
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            selectionColor: AppTheme.alpha(AppTheme.brand, 0.35)
            selectedTextColor: AppTheme.textPrimary
            echoMode: field.masked ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter
            leftPadding: 0
            rightPadding: 0
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            background: null
            onTextEdited: field.edited(text)
            onCursorPositionChanged: field.touched()
            onSelectedTextChanged: field.touched()
            onAccepted: field.accepted()
        }

        Row {
            id: trailingRow
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
        }
    }
}
