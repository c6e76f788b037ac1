import QtQuick
import Kestrovane.Chat

// The body of a bubble box, by the message's body kind. Bodies read the row through this loader
// (`parent as BubbleBodyLoader`); kinds without a view yet show PendingKindBody.
Loader {
    id: loader

    property MessageRow row
    property color textColor
    property real maxWidth

    source: {
        if (!row)
            return ""
        switch (row.bubbleBody) {
        case BubbleDispatch.Recalled:
            return "RecalledBody.qml"
        case BubbleDispatch.Html:
            return "HtmlBody.qml"
        case BubbleDispatch.TaskAction:
            return "TaskActionBody.qml"
        case BubbleDispatch.Text:
            return "TextBody.qml"
        case BubbleDispatch.Image:
            return "../media_bubbles/ImageBody.qml"
        case BubbleDispatch.ImageGrid:
            return "../media_bubbles/ImageGridBody.qml"
        case BubbleDispatch.Video:
            return "../media_bubbles/VideoBody.qml"
        case BubbleDispatch.File:
            return "../file_bubbles/FileBody.qml"
        case BubbleDispatch.Audio:
            return "../voice_bubbles/VoiceClipBody.qml"
        default:
            return "PendingKindBody.qml"
        }
    }
}
