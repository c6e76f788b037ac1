import QtQuick
import Kestrovane.Theme

// A section label of the leave screens: small, bold and grey.
AppText {
    role: AppTheme.labelMedium
    font.weight: Font.Bold
    color: AppTheme.textSecondary
    topPadding: 6
}
