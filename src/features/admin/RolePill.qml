import QtQuick
import Kestrovane.Theme

// A small pill: a role ("Admin" green, "Thành viên" grey) or a lock ("Đã khoá", `tone: "locked"`).
// Nothing shows for an empty text (a bot has no pill).
Rectangle {
    id: pill

    property string text
    property string tone: text === "Admin" ? "admin" : "member"
    readonly property color ink: tone === "admin" ? AppTheme.brand
                                 : tone === "locked" ? AppTokens.warning
                                 : tone === "danger" ? AppTheme.danger : AppTheme.textSecondary

    visible: text !== ""
    width: visible ? label.implicitWidth + 12 : 0
    height: 20
    radius: 10
    color: Qt.rgba(ink.r, ink.g, ink.b, 0.14)

    AppText {
        id: label
        objectName: "pillText"
        anchors.centerIn: parent
        role: AppTheme.labelSmall
        color: pill.ink
        font.weight: Font.DemiBold
        text: pill.text
    }
}
