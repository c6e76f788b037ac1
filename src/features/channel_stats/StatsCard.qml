import QtQuick
import Kestrovane.Theme

// A card of the statistics page: white with a light border and a soft shadow in the light theme, a
// raised surface without shadow in the dark theme. Children go into `content`, padded by 16.
Item {
    id: card

    default property alias content: inner.data
    property real padding: 16

    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: AppTheme.cardRadius
        color: AppTokens.cardShadowFar
        visible: !AppTheme.dark
    }
    Rectangle {
        anchors.fill: parent
        radius: AppTheme.cardRadius
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTheme.border
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
