import QtQuick
import Kestrovane.Tasks

// The priority of a task as an 8 px dot: grey for low and unknown values, amber for medium, red for high.
Rectangle {
    property string priority
    objectName: "priorityDot"
    width: 8; height: 8; radius: 4
    color: TaskColors.priority(priority)
}
