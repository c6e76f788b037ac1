import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// A composer field wrapped in PasteImageInput; what reaches the callbacks is kept for the test.
Window {
    width: 420
    height: 300
    visible: true
    color: AppTheme.pageBackground

    property int imageCalls: 0
    property int imageCount: 0
    property string firstImageExt: ""
    property string firstImageMime: ""
    property int fileCalls: 0

    PasteImageInput {
        objectName: "pasteInput"
        x: 20
        y: 20
        width: 380
        height: 90
        onImages: list => {
            imageCalls += 1
            imageCount = list.length
            firstImageExt = list.length > 0 ? list[0].ext : ""
            firstImageMime = list.length > 0 ? list[0].mime : ""
        }
        onFiles: paths => fileCalls += 1

        TextArea {
            objectName: "composerField"
            text: "Xin chào"
            wrapMode: TextEdit.Wrap
            color: AppTheme.textPrimary
            background: Rectangle {
                color: AppTheme.surface
                border.color: AppTheme.outlineVariant
                radius: 8
            }
        }
    }
}
