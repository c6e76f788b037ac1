import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A file sent into a chat as a card: its icon, name and size (a zipped folder: "Thư mục · n tệp · size"),
// "Đã tải về" / "Đã lưu" once a copy or the extracted folder is known, and the save (or open folder)
// button. A tap elsewhere opens the file (a zipped folder: as the button). Self-contained: give it the
// message, the text colour and whether the message is the user's own.
Item {
    id: card

    required property var message
    required property color textColor
    required property bool own

    readonly property FileCardState controller: cardState

    objectName: "fileCard"
    implicitWidth: Math.min(360, 10 + 32 + 10 + Math.max(nameText.implicitWidth, detail.implicitWidth) + 10 + 36 + 8)
    implicitHeight: Math.max(column.height, 36) + 20
    height: implicitHeight

    FileCardState {
        id: cardState
        message: card.message
        own: card.own
        onToast: (text) => ToastController.showAppAuto(text)
    }

    // A tap on the card opens the file; one on the button is the button's alone.
    TapHandler {
        onTapped: (point) => {
            if (!button.contains(button.mapFromItem(card, point.position)))
                cardState.tap()
        }
    }

    FocusableArea {
        anchors.fill: parent
        name: cardState.fileName
        radius: 12
        onActivated: cardState.tap()
    }

    AppIcon {
        id: icon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: cardState.folderZip ? "folder" : "file-document"
        size: 32
        color: card.textColor
    }

    Column {
        id: column
        x: icon.x + icon.width + 10
        anchors.verticalCenter: parent.verticalCenter
        width: card.width - x - 10 - button.width - 8
        spacing: 2
        Text {
            id: nameText
            objectName: "fileName"
            width: parent.width
            text: cardState.fileName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.titleSmall.size
            font.weight: Font.DemiBold
            color: card.textColor
        }
        Row {
            id: detail
            spacing: 4
            Text {
                objectName: "fileDetail"
                text: cardState.detailText
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.alpha(card.textColor, 0.7)
            }
            AppIcon {
                visible: cardState.done
                anchors.verticalCenter: parent.verticalCenter
                name: "check-circle"
                size: 12
                color: AppTheme.alpha(card.textColor, 0.75)
            }
            Text {
                objectName: "fileDone"
                visible: cardState.done
                text: cardState.doneText
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.labelMedium.size
                font.weight: Font.DemiBold
                color: AppTheme.alpha(card.textColor, 0.75)
            }
        }
    }

    Item {
        id: button
        objectName: "fileCardButton"
        x: card.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36

        LoadingView {
            anchors.centerIn: parent
            visible: cardState.busy
            scale: 20 / 36
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !cardState.busy
            name: cardState.buttonIcon
            size: 22
            color: card.textColor
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: cardState.press() }
        FocusableArea {
            anchors.fill: parent
            name: cardState.buttonTip !== "" ? cardState.buttonTip : "Đang tải"
            radius: 18
            onActivated: cardState.press()
        }
        AppToolTip {
            visible: hover.hovered && cardState.buttonTip !== ""
            text: cardState.buttonTip
            delay: 400
        }
    }
}
