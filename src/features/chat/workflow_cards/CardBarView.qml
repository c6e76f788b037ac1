pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Chat

// An action bar's buttons, top to bottom, 8 px apart: all disabled while the bar is busy, the running
// one showing its spinner.
Column {
    id: barView

    property CardActionBar bar

    spacing: 8

    Repeater {
        model: barView.bar ? barView.bar.buttons : []
        CardButton {
            required property var modelData
            required property int index
            objectName: "cardBarButton"
            width: barView.width
            styleName: modelData.style
            tone: modelData.color
            glyph: modelData.glyph
            text: modelData.label
            enabled: modelData.enabled && barView.bar !== null && !barView.bar.busy
            spinning: barView.bar !== null && barView.bar.running === index
            onClicked: barView.bar.run(index)
        }
    }
}
