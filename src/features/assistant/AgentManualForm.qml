import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Assistant

// "Kết nối thủ công (nâng cao)": a bridge on another machine, pasted from a link, checked and saved.
Column {
    id: form

    required property AgentSettingsPageModel settings

    spacing: 10

    AppDialogButton {
        objectName: "agentPasteLink"
        kind: "cancel"
        text: "Dán link kết nối từ clipboard"
        onClicked: form.settings.pasteLink()
    }

    AppText { text: "Địa chỉ máy chủ (agent_url)"; textFormat: Text.PlainText; role: AppTheme.labelMedium; color: AppTheme.textSecondary }
    Rectangle {
        width: form.width
        height: 44
        radius: AppTheme.inputRadius
        color: AppTokens.inputFill
        border.width: urlField.activeFocus ? 2 : 1
        border.color: urlField.activeFocus ? AppTheme.brand : AppTheme.border
        TextField {
            id: urlField
            objectName: "agentUrlField"
            anchors.fill: parent
            leftPadding: 12
            rightPadding: 12
            text: form.settings.url
            placeholderText: "https://..."
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textFaint
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            Accessible.name: "Địa chỉ máy chủ (agent_url)"
            background: null
            onTextEdited: form.settings.url = text
        }
    }

    AppText { text: "Token (agent_token)"; textFormat: Text.PlainText; role: AppTheme.labelMedium; color: AppTheme.textSecondary }
    Rectangle {
        width: form.width
        height: 44
        radius: AppTheme.inputRadius
        color: AppTokens.inputFill
        border.width: tokenField.activeFocus ? 2 : 1
        border.color: tokenField.activeFocus ? AppTheme.brand : AppTheme.border
        TextField {
            id: tokenField
            objectName: "agentTokenField"
            anchors.fill: parent
            leftPadding: 12
            rightPadding: 44
            text: form.settings.token
            echoMode: reveal.shown ? TextInput.Normal : TextInput.Password
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            Accessible.name: "Token (agent_token)"
            background: null
            onTextEdited: form.settings.token = text
        }
        Item {
            id: reveal
            property bool shown: false
            anchors.right: parent.right
            width: 44
            height: 44
            AppIcon { anchors.centerIn: parent; name: reveal.shown ? "eye-off" : "cursor-text"; size: 20; color: AppTheme.textSecondary }
            MouseArea { anchors.fill: parent; onClicked: reveal.shown = !reveal.shown }
            FocusableArea { anchors.fill: parent; radius: 20; name: reveal.shown ? "Ẩn token" : "Hiện token"; onActivated: reveal.shown = !reveal.shown }
        }
    }

    Row {
        spacing: 10
        width: form.width
        AppDialogButton {
            objectName: "agentCheck"
            width: (form.width - 10) / 2
            kind: "cancel"
            enabled: !form.settings.checking
            text: form.settings.checking ? "Đang kiểm tra…" : "Kiểm tra kết nối"
            Accessible.name: "Kiểm tra kết nối"
            onClicked: form.settings.check()
        }
        AppDialogButton {
            objectName: "agentSave"
            width: (form.width - 10) / 2
            text: "Lưu"
            onClicked: form.settings.save()
        }
    }

    AgentBanner {
        objectName: "agentCheckResult"
        visible: form.settings.checkResult !== AgentSettingsView.NotChecked
        width: form.width
        tone: form.settings.checkResult === AgentSettingsView.CheckSucceeded ? AgentBanner.Success : AgentBanner.Failure
        text: form.settings.checkResult === AgentSettingsView.CheckSucceeded ? "Kết nối thành công — token hợp lệ."
                                                                              : "Không kết nối được. Kiểm tra lại địa chỉ và token."
    }

    AppText {
        objectName: "agentSavedLine"
        visible: form.settings.saved
        width: form.width
        wrapMode: Text.Wrap
        color: AppTheme.brand
        text: "Đã lưu. Quay lại màn Trợ lý AI để trò chuyện."
        textFormat: Text.PlainText
    }
}
