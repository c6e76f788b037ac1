import QtQuick

// A vertical drag that moves nothing itself and, when let go, reports how far down it went and how
// fast it was moving (both downwards positive) for its owner to decide on a dismissal.
DragHandler {
    id: drag

    property real dy: 0
    property real velocity: 0

    signal dragEnded(real dy, real velocity)

    target: null
    xAxis.enabled: false
    onActiveChanged: {
        if (active) {
            dy = 0
            velocity = 0
        } else {
            dragEnded(dy, velocity)
        }
    }
    onCentroidChanged: {
        if (active) {
            dy = centroid.scenePosition.y - centroid.scenePressPosition.y
            velocity = centroid.velocity.y
        }
    }
}
