pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme

// The role of new shares: "Xem", "Bình luận" and "Chỉnh sửa", exactly one chosen, without a check mark.
RowLayout {
    id: segments

    property string role: "reader"
    signal picked(string role)

    spacing: 0
    Repeater {
        model: [{ role: "reader", label: "Xem" }, { role: "commenter", label: "Bình luận" }, { role: "writer", label: "Chỉnh sửa" }]
        AbstractButton {
            id: segment
            required property var modelData
            required property int index
            readonly property bool chosen: segments.role === modelData.role
            objectName: "roleSegment_" + modelData.role
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 40
            focusPolicy: Qt.StrongFocus
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checked: chosen
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: segments.picked(modelData.role)
            contentItem: AppText {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.weight: segment.chosen ? Font.Bold : Font.Normal
                color: segment.chosen ? AppTheme.brand : AppTheme.textPrimary
                text: segment.modelData.label
            }
            background: Rectangle {
                color: segment.chosen ? AppTokens.brandTint : "transparent"
                border.width: segment.visualFocus ? 2 : 1
                border.color: segment.visualFocus ? AppTheme.brand : AppTheme.border
                radius: 8
            }
        }
    }
}
