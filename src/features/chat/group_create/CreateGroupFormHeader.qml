pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Everything above the people rows of the group creation page: the kind's banner, the name and
// description, the strip of people picked, the people header with "Chọn tất cả" for topic channels,
// the search field, and the list's loading, failure and no-match states.
Column {
    id: header

    readonly property CreateGroupController form: (ListView.view as CreateGroupPeopleList).form

    objectName: "createGroupFormHeader"
    width: ListView.view.width
    topPadding: 16
    bottomPadding: 8
    spacing: 12

    Rectangle {
        objectName: "createGroupBanner"
        visible: header.form.bannerText !== ""
        x: 16
        width: header.width - 32
        height: bannerText.implicitHeight + 24
        radius: 12
        color: AppTheme.alpha(AppTheme.brand, 0.08)
        border.width: 1
        border.color: AppTheme.alpha(AppTheme.brand, 0.35)
        AppIcon {
            id: bannerIcon
            x: 12
            y: 12
            name: header.form.bannerIcon
            size: 22
            color: AppTheme.brand
        }
        AppText {
            id: bannerText
            anchors.left: bannerIcon.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            wrapMode: Text.Wrap
            text: header.form.bannerText
        }
    }

    StyledField {
        id: nameField
        objectName: "createGroupName"
        x: 16
        width: header.width - 32
        label: header.form.nameLabel
        icon: header.form.nameIcon
        onTextChanged: header.form.name = text
        Component.onCompleted: text = header.form.name
    }

    StyledField {
        objectName: "createGroupDescription"
        x: 16
        width: header.width - 32
        label: "Mô tả (tuỳ chọn)"
        icon: "pencil"
        onTextChanged: header.form.description = text
        Component.onCompleted: text = header.form.description
    }

    AppText {
        objectName: "createGroupSelectedHeading"
        visible: header.form.selectedCount > 0
        x: 16
        role: AppTheme.labelLarge
        font.weight: Font.Bold
        color: AppTheme.textSecondary
        text: header.form.selectedHeading
    }

    ListView {
        id: strip
        objectName: "createGroupSelectedStrip"
        visible: header.form.selectedCount > 0
        x: 8
        width: header.width - 16
        height: 80
        orientation: ListView.Horizontal
        spacing: 4
        clip: true
        model: header.form.selectedPeople
        delegate: Item {
            id: chip
            required property string personId
            required property string displayName
            required property string avatarUrl
            required property string shortName
            width: 64
            height: 80
            UserAvatar {
                id: chipAvatar
                y: 6
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 24
                imageUrl: chip.avatarUrl
                displayName: chip.displayName
            }
            AppText {
                anchors.top: chipAvatar.bottom
                anchors.topMargin: 4
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: AppTheme.labelMedium
                maximumLineCount: 1
                elide: Text.ElideRight
                text: chip.shortName
            }
            Rectangle {
                objectName: "unselectBadge"
                anchors.right: chipAvatar.right
                anchors.rightMargin: -4
                anchors.top: chipAvatar.top
                anchors.topMargin: -4
                width: 20
                height: 20
                radius: 10
                color: AppTheme.danger
                border.width: 2
                border.color: AppTheme.pageBackground
                AppIcon { anchors.centerIn: parent; name: "close"; size: 12; color: AppTheme.onError }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: header.form.setSelected(chip.personId, false)
                }
                FocusableArea {
                    anchors.fill: parent
                    radius: 10
                    name: "Bỏ chọn " + chip.displayName
                    onActivated: header.form.setSelected(chip.personId, false)
                }
            }
        }
    }

    Item {
        x: 16
        width: header.width - 32
        height: Math.max(peopleHeader.implicitHeight, selectAll.visible ? selectAll.height : 0)
        AppText {
            id: peopleHeader
            objectName: "createGroupPeopleHeader"
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.labelLarge
            font.weight: Font.Bold
            color: AppTheme.textSecondary
            text: header.form.peopleHeader
        }
        AbstractButton {
            id: selectAll
            objectName: "createGroupSelectAll"
            visible: header.form.selectAllShown
            enabled: header.form.selectAllEnabled
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: 36
            text: header.form.selectAllLabel
            Accessible.name: text
            onClicked: header.form.toggleAll()
            leftPadding: 10
            rightPadding: 10
            contentItem: Row {
                spacing: 6
                opacity: selectAll.enabled ? 1 : 0.45
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: header.form.selectAllIcon
                    size: 18
                    color: AppTheme.brand
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.DemiBold
                    color: AppTheme.brand
                    text: selectAll.text
                }
            }
            background: Rectangle {
                radius: 18
                color: selectAll.hovered ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
                border.width: selectAll.visualFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
    }

    Rectangle {
        objectName: "createGroupSearch"
        x: 16
        width: header.width - 32
        height: 44
        radius: 22
        color: AppTheme.surfaceContainerLow
        border.width: search.activeFocus ? 1.5 : 1
        border.color: search.activeFocus ? AppTheme.brand : AppTheme.border
        AppIcon {
            id: magnifier
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: AppTheme.onSurfaceVariant
        }
        TextInput {
            id: search
            objectName: "createGroupSearchInput"
            anchors.left: magnifier.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: true
            clip: true
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14.5)
            Accessible.role: Accessible.EditableText
            Accessible.name: "Tìm theo tên hoặc phòng ban"
            onTextChanged: header.form.setSearchText(text)
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text === ""
                color: AppTheme.textFaint
                text: "Tìm theo tên hoặc phòng ban..."
            }
        }
    }

    LoadingView {
        objectName: "createGroupPeopleLoading"
        visible: header.form.peopleState === CreateGroupController.Loading
        anchors.horizontalCenter: parent.horizontalCenter
    }

    AppText {
        objectName: "createGroupPeopleNotice"
        visible: header.form.peopleState === CreateGroupController.Failed || header.form.noMatch
        x: 16
        width: header.width - 32
        topPadding: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppTheme.textSecondary
        text: header.form.peopleState === CreateGroupController.Failed ? "Không tải được danh sách người dùng"
                                                                       : "Không tìm thấy thành viên nào"
    }
}
