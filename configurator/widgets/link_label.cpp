#include "widgets/link_label.h"

#include <QFocusEvent>

Link_Label::Link_Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
}

void Link_Label::Show_Link(const QString& markup)
{
    setTextFormat(Qt::RichText);
    setText(markup);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
}

void Link_Label::Show_Text(const QString& text)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::NoFocus);
}

void Link_Label::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // Without this the first Tab would land on the label and a second one on its link.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}
