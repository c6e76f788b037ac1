import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// The month grid in both looks, with marks, beside the input views.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    color: AppTheme.pageBackground

    property var tappedDay: null
    property var chipTaps: 0

    QtObject {
        id: router
        objectName: "router"
        property var pushed: []
        function push(location) { pushed = pushed.concat([location]) }
    }

    function marks(day) {
        const d = day.getDate()
        const m = day.getMonth()
        if (m !== 5)
            return null
        const colors = ["#2563EB", "#DC2626", "#D97706", "#7C3AED", "#0E9F5D"]
        let n = d === 10 ? 3 : d === 12 ? 5 : d === 18 ? 4 : 0
        let out = []
        for (let i = 0; i < n; ++i)
            out.push({ color: colors[i], label: "Ca trực " + (i + 1), struck: i === 1,
                       onTap: i === 0 ? function () { window.chipTaps += 1 } : null })
        return out
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ColumnLayout {
            Layout.preferredWidth: 300
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 12
            AppMonthWeekdayRow { Layout.fillWidth: true }
            AppMonthGrid {
                objectName: "compactGrid"
                Layout.fillWidth: true
                month: new Date(2025, 5, 1)
                selected: new Date(2025, 4, 28)
                marksFor: window.marks
                onTapped: function (day) { window.tappedDay = day }
            }
            StyledField {
                objectName: "passwordField"
                Layout.fillWidth: true
                label: "Mật khẩu"
                icon: "account"
                obscure: true
                text: "bí mật"
            }
            StyledField {
                objectName: "readOnlyField"
                Layout.fillWidth: true
                label: "Tên đăng nhập"
                icon: "account"
                readOnly: true
                obscure: true
                text: "an.nguyen"
            }
            SearchPill {
                objectName: "searchPillScene"
                Layout.fillWidth: true
                router: router
            }
            Item { Layout.fillHeight: true }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            AppMonthWeekdayRow { Layout.fillWidth: true; large: true }
            AppMonthGrid {
                objectName: "fullGrid"
                Layout.fillWidth: true
                Layout.preferredHeight: 600
                variant: MonthGridDays.Full
                expand: true
                month: new Date(2025, 5, 1)
                selected: new Date(2025, 5, 12)
                marksFor: window.marks
                onTapped: function (day) { window.tappedDay = day }
            }
        }
    }
}
