import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The boxed, labelled text field of the group and member forms. The caller owns the text (`text`,
// read and written like a controller). A password field (`obscure`) hides its text with "•" and,
// when editable, has an eye button that shows it; a read-only field has no focus look.
Item {
    id: field

    property alias text: input.text
    property string label
    property string icon
    property int inputMethodHints: Qt.ImhNone
    property int enterKeyType: Qt.EnterKeyDefault
    property bool readOnly: false
    property bool obscure: false
    property bool obscured: obscure
    readonly property bool focused: input.activeFocus
    readonly property bool showFocus: focused && !readOnly
    readonly property alias input: input

    signal accepted()

    objectName: "styledField"
    implicitWidth: 280
    implicitHeight: 58

    Rectangle {
        id: box
        objectName: "styledFieldBox"
        anchors.fill: parent
        radius: 12
        color: field.readOnly ? AppTokens.readOnlyFieldFill : AppTheme.surfaceContainerLow
        border.width: field.readOnly ? 0 : (field.showFocus ? 1.8 : 1)
        border.color: field.showFocus ? CalendarKit.accent : AppTheme.border
        Behavior on border.width { NumberAnimation { duration: 160 } }
        Behavior on border.color { ColorAnimation { duration: 160 } }
    }
    // The glow around a focused editable field.
    Rectangle {
        objectName: "styledFieldGlow"
        anchors.fill: parent
        anchors.margins: -4
        radius: 16
        color: "transparent"
        border.width: 4
        border.color: AppTheme.alpha(CalendarKit.accent, 0.14)
        opacity: field.showFocus ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
    }

    CalendarIcon {
        id: leading
        name: field.icon
        visible: field.icon !== ""
        size: 20
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        color: field.showFocus ? CalendarKit.accent : AppTheme.onSurfaceVariant
    }

    AppText {
        id: floatingLabel
        objectName: "styledFieldLabel"
        x: input.x
        y: 8
        text: field.label
        font.pixelSize: AppTheme.scaled(13)
        color: field.showFocus ? CalendarKit.accent : AppTheme.onSurfaceVariant
    }

    TextInput {
        id: input
        objectName: "styledFieldInput"
        anchors.left: parent.left
        anchors.leftMargin: leading.visible ? 46 : 14
        anchors.right: eye.visible ? eye.left : parent.right
        anchors.rightMargin: 10
        y: 28
        height: 22
        color: AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(14.5)
        readOnly: field.readOnly
        selectByMouse: !(field.obscure && field.obscured)
        echoMode: field.obscure && field.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: field.inputMethodHints
        activeFocusOnTab: !field.readOnly
        Accessible.role: Accessible.EditableText
        Accessible.name: field.label
        clip: true
        onAccepted: field.accepted()
        EnterKey.type: field.enterKeyType
    }

    AbstractButton {
        id: eye
        objectName: "styledFieldEye"
        visible: field.obscure && !field.readOnly
        width: 40; height: 40
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        onClicked: field.obscured = !field.obscured
        contentItem: CalendarIcon {
            name: field.obscured ? "eye-off" : "eye"
            size: 20
            color: AppTheme.onSurfaceVariant
        }
    }
}
