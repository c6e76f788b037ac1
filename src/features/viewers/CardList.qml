pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Viewers

// Files or links as card rows, or an empty state.
Item {
    id: list

    property var rows: []
    property string emptyIcon
    property string emptyTitle
    property string fixedIcon
    property int subtitleLines: 1
    signal opened(string url)

    EmptyState {
        anchors.fill: parent
        visible: list.rows.length === 0
        icon: list.emptyIcon
        title: list.emptyTitle
    }
    ListView {
        id: view
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        visible: list.rows.length > 0
        clip: true
        spacing: 8
        model: list.rows
        keyNavigationEnabled: true
        activeFocusOnTab: true
        delegate: CardRow {
            id: row
            required property var modelData
            required property int index
            width: view.width
            icon: list.fixedIcon !== "" ? list.fixedIcon : modelData.icon
            title: modelData.title
            subtitle: modelData.subtitle
            subtitleLines: list.subtitleLines
            focused: view.activeFocus && view.currentIndex === index
            onClicked: { view.currentIndex = row.index; list.opened(row.modelData.url) }
            Keys.onReturnPressed: list.opened(row.modelData.url)
            Keys.onSpacePressed: list.opened(row.modelData.url)
        }
    }
}
