import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls
import Kestrovane.Theme

// A call ringing on this device ("/call/incoming/:callId"), full window: the caller, the kind of call and
// the answer buttons over the call backdrop. It leaves only by its own state: "Nghe" replaces it by
// "/call", everything else goes back; back navigation (Escape, Alt+Left, the Back key or mouse button) is
// refused here and by the routed app.
Rectangle {
    id: page

    objectName: "incomingCallPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    color: CallColors.background
    focus: true

    IncomingCallState {
        id: incoming
        objectName: "incomingCallState"
        callId: page.routeArgs.callId || ""
        // The call page takes this page's place.
        onAcceptedRequested: {
            const r = page.router
            if (!r)
                return
            if (r.canPop) {
                r.pop()
                r.push("/call")
            } else {
                r.go("/call")
            }
        }
        // This page alone: another call's page may have come over it since.
        onDismissRequested: if (page.router) page.router.remove("/call/incoming/" + page.routeArgs.callId)
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            event.accepted = true
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
    }

    CallBackground {
        anchors.fill: parent
        avatarUrl: incoming.avatarUrl
    }

    Rectangle {
        id: pill
        objectName: "incomingPill"
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: pillRow.implicitWidth + 28
        height: 32
        radius: 20
        color: Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: CallColors.accept
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "CUỘC GỌI ĐẾN"
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: AppTheme.labelSmall.size
                font.bold: true
                font.letterSpacing: 1.2
            }
        }
    }

    Column {
        id: caller
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        width: Math.min(parent.width - 48, 520)
        spacing: 0

        RippleAnimation {
            id: ripple
            objectName: "incomingRipple"
            anchors.horizontalCenter: parent.horizontalCenter
            avatarRadius: 66
            active: !incoming.acting
            UserAvatar {
                anchors.centerIn: parent
                imageUrl: incoming.avatarUrl
                displayName: incoming.displayName
                radius: 66
                icon: incoming.directChat ? "" : "group"
            }
        }

        Item { width: 1; height: 28 }

        Text {
            objectName: "incomingName"
            width: parent.width
            text: incoming.displayName
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: AppTheme.scaled(28)
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item { width: 1; height: 8 }

        Text {
            objectName: "incomingSubtitle"
            width: parent.width
            text: incoming.subtitle
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: AppTheme.bodyLarge.size
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    Text {
        objectName: "incomingNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: answerBar.top
        anchors.margins: 24
        visible: incoming.notice.length > 0
        text: incoming.notice
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: AppTheme.scaled(14)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Item {
        id: answerBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56
        height: 76 + 12 + 20

        LoadingView {
            objectName: "incomingSpinner"
            anchors.centerIn: parent
            visible: incoming.acting
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !incoming.acting
            spacing: Math.max(48, Math.min(160, page.width / 4))

            AnswerButton {
                objectName: "declineButton"
                icon: "phone-declined"
                label: "Từ chối"
                fill: CallColors.decline
                onActivated: incoming.decline()
            }
            AnswerButton {
                objectName: "acceptButton"
                icon: "phone"
                label: "Nghe"
                fill: CallColors.accept
                pulse: true
                onActivated: incoming.accept()
            }
        }
    }
}
