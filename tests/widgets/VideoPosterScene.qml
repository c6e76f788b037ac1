import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// A chat bubble's video thumbnail: a black box under the poster, decoded at 640 px.
Window {
    width: 360
    height: 220
    visible: true
    color: AppTheme.pageBackground

    property alias posterUrl: poster.url

    VideoPoster {
        id: poster
        objectName: "poster"
        x: 20
        y: 20
        width: 320
        height: 180
        decodeWidth: 640
        placeholder: Component {
            Rectangle {
                objectName: "posterPlaceholder"
                color: "black"
            }
        }
    }
}
