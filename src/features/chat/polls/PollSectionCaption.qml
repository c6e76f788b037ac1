import QtQuick
import Kestrovane.Theme

// A grey caps caption above a card of the poll form.
AppText {
    topPadding: 8
    leftPadding: 4
    role: AppTheme.labelSmall
    font.weight: Font.DemiBold
    color: AppTheme.textSecondary
}
