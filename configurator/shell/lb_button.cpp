/*
 * Styles a flat push button through a style sheet.
 */
#include "shell/lb_button.h"

LbButton::LbButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Hover and pressed both hold during a click; the later rule wins, so pressed stands last.
    setStyleSheet(QStringLiteral(
        "LbButton { border: 1px solid transparent; background: transparent; padding: 2px 6px; text-align: left; }"
        "LbButton:hover { border: 1px solid #C0C0C0; background: #FFFFFF; }"
        "LbButton:pressed { background: #FF8000; }"));
}
