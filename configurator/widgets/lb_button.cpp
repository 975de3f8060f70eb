#include "widgets/lb_button.h"

#include <QKeyEvent>

LbButton::LbButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    Set_Padding(QStringLiteral("2px 6px"));
}

void LbButton::Set_Padding(const QString& padding)
{
    // One sheet holds the whole look: a sheet set later on the button would replace it.
    setStyleSheet(QStringLiteral(
        "LbButton { border: 1px solid transparent; background: transparent; padding: %1; text-align: left; }"
        "LbButton:hover { border: 1px solid #C0C0C0; background: #FFFFFF; }"
        "LbButton:pressed { background: #FF8000; }").arg(padding));
}

void LbButton::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        animateClick();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
