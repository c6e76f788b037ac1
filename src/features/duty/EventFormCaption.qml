import QtQuick
import Kestrovane.Theme

// A section caption of the event form: small, bold and muted.
AppText {
    role: AppTheme.labelMedium
    font.weight: Font.Bold
    color: AppTheme.textSecondary
    topPadding: 6
}
