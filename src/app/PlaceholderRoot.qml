import QtQuick

// Shown until the root view with splash, login and the routed shell takes its place.
Item {
    id: root

    Column {
        anchors.centerIn: parent
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 20
            color: "#2F6BFF"

            Text {
                anchors.centerIn: parent
                text: "K"
                color: "white"
                font.pixelSize: 40
                font.bold: true
            }
        }

        Text {
            objectName: "titleText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Kestrovane"
            font.pixelSize: 26
            font.bold: true
            color: "#1B1E28"
            textFormat: Text.PlainText
        }

        Text {
            objectName: "subtitleText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Không gian làm việc của công ty"
            font.pixelSize: 15
            color: "#5B6275"
            textFormat: Text.PlainText
        }
    }
}
