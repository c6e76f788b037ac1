pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The shell every workflow card is drawn in: the accent tile with its icon, the kind line in capitals,
// the one-line subtitle, then the body the card's model gives, top to bottom, 14 px apart: headline,
// creator and description, shared documents, quote, chips, reason, action bar or status pill, and the
// button that opens the record.
Item {
    id: shell

    required property WorkflowCard card
    // A record page to push ("/tasks/<id>", …).
    signal routeRequested(string route)

    objectName: "actionCard"
    height: frame.height
    opacity: card.cardOpacity

    DeadlineActionBar {
        id: deadlineBar
        groupId: shell.card.groupId
        messageId: shell.card.messageId
        target: shell.card.bar === WorkflowCard.DeadlineBar ? shell.card.barTarget : ""
        currentDue: shell.card.barDue
        buttons: shell.card.bar === WorkflowCard.DeadlineBar ? shell.card.buttons : []
    }
    LeaveActionBar {
        id: leaveBar
        groupId: shell.card.groupId
        messageId: shell.card.messageId
        target: shell.card.bar === WorkflowCard.LeaveBar ? shell.card.barTarget : ""
        buttons: shell.card.bar === WorkflowCard.LeaveBar ? shell.card.buttons : []
        onRejectNoteRequested: rejectDialog.open()
    }
    DutyActionBar {
        id: dutyBar
        groupId: shell.card.groupId
        messageId: shell.card.messageId
        target: shell.card.bar === WorkflowCard.DutyBar ? shell.card.barTarget : ""
        buttons: shell.card.bar === WorkflowCard.DutyBar ? shell.card.buttons : []
    }
    LeaveRejectDialog {
        id: rejectDialog
        onFinished: (result) => leaveBar.answerRejectNote(typeof result === "string", typeof result === "string" ? result : "")
    }

    // The shadow, approximated by a blurred-looking plate under the card.
    Rectangle {
        x: 2
        y: AppTheme.dark ? 10 : 4
        width: frame.width - 4
        height: frame.height - 4
        radius: 20
        color: shell.card.shadowColor
        opacity: 0.5
    }

    Rectangle {
        id: frame
        width: shell.width
        height: body.implicitHeight + 32
        radius: 20
        color: shell.card.surfaceColor
        border.width: 1
        border.color: shell.card.hasBorderColor ? shell.card.borderColor : shell.card.defaultBorder

        Column {
            id: body
            x: 16
            y: 16
            width: frame.width - 32
            spacing: 14

            Row {
                width: body.width
                spacing: 12
                Rectangle {
                    width: 38
                    height: 38
                    radius: 12
                    color: AppTheme.alpha(shell.card.accent, shell.card.tintAlpha)
                    CardGlyph {
                        anchors.centerIn: parent
                        glyph: shell.card.iconGlyph
                        size: 18
                        color: shell.card.iconColor
                    }
                }
                Column {
                    width: body.width - 50
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "cardTitle"
                        width: parent.width
                        text: shell.card.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(10)
                        font.weight: Font.ExtraBold
                        font.letterSpacing: 0.8
                        color: shell.card.accent
                    }
                    Text {
                        objectName: "cardSubtitle"
                        width: parent.width
                        text: shell.card.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(13)
                        font.weight: Font.DemiBold
                        color: shell.card.mutedColor
                    }
                }
            }

            Text {
                objectName: "cardHeadline"
                visible: text !== ""
                width: body.width
                text: shell.card.headline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.35
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(16)
                font.weight: Font.Bold
                color: shell.card.headlineColor
            }

            Column {
                visible: shell.card.creatorLine !== "" || shell.card.descPreview !== ""
                width: body.width
                spacing: 4
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: shell.card.creatorLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    font.weight: Font.DemiBold
                    color: shell.card.mutedColor
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: shell.card.descPreview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.35
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    color: shell.card.mutedColor
                }
            }

            Repeater {
                model: shell.card.docs
                DocRow {
                    required property var modelData
                    width: body.width
                    card: shell.card
                    emoji: modelData.emoji
                    name: modelData.name
                    url: modelData.url
                }
            }

            QuoteBox {
                visible: shell.card.quote !== "" && !shell.card.quoteAfterChips
                width: body.width
                card: shell.card
            }

            Flow {
                objectName: "cardChips"
                visible: shell.card.chips.length > 0
                width: body.width
                spacing: 8
                Repeater {
                    model: shell.card.chips
                    CardChip {
                        required property var modelData
                        glyph: modelData.glyph
                        text: modelData.text
                        tone: modelData.color
                        tintAlpha: shell.card.tintAlpha
                        maxWidth: body.width
                    }
                }
            }

            QuoteBox {
                visible: shell.card.quote !== "" && shell.card.quoteAfterChips
                width: body.width
                card: shell.card
            }

            Text {
                visible: text !== ""
                width: body.width
                text: shell.card.reasonLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                color: AppTheme.alpha(shell.card.headlineColor, 0.85)
            }

            CardBarView {
                objectName: "cardActionBar"
                visible: shell.card.bar !== WorkflowCard.NoBar
                width: body.width
                bar: shell.card.bar === WorkflowCard.DeadlineBar ? deadlineBar
                   : shell.card.bar === WorkflowCard.LeaveBar ? leaveBar : dutyBar
            }

            Rectangle {
                objectName: "cardPill"
                visible: shell.card.hasPill
                width: body.width
                height: pillText.implicitHeight + 18
                radius: 10
                color: AppTheme.alpha(shell.card.pillColor, shell.card.tintAlpha)
                Text {
                    id: pillText
                    objectName: "cardPillText"
                    x: 12
                    y: 9
                    width: parent.width - 24
                    text: shell.card.pillText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    font.weight: Font.Bold
                    color: shell.card.pillColor
                }
            }

            CardButton {
                objectName: "cardOpenButton"
                visible: shell.card.openStyle !== WorkflowCard.NoOpen
                width: shell.card.openStyle === WorkflowCard.CompactOpen ? implicitWidth : body.width
                styleName: shell.card.openStyle === WorkflowCard.FilledOpen ? "primary"
                         : shell.card.openStyle === WorkflowCard.CompactOpen ? "text" : "outline"
                tone: shell.card.openColor
                glyph: shell.card.openGlyph
                glyphSize: 14
                text: shell.card.openLabel
                enabled: shell.card.openRoute !== ""
                onClicked: shell.routeRequested(shell.card.openRoute)
            }
        }
    }
}
