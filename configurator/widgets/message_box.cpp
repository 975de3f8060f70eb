#include "widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageHandler& handler()
{
    // Built at first use, so a handler may be set even during static initialisation.
    static MessageHandler current;
    return current;
}

QMessageBox::Icon Box_Icon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

void Set_Message_Handler(MessageHandler newHandler)
{
    handler() = std::move(newHandler);
}

MessageAnswer Show_Message(MessageKind kind, const QString& text)
{
    if (handler())
        return handler()(kind, text);

    QMessageBox box(Box_Icon(kind), QApplication::applicationDisplayName(), text,
                    kind == MessageKind::Confirmation ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    // Texts from language files and configuration names are shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    // A screen reader names the box by what it says, not by the program's name in its title.
    box.setAccessibleName(text.section(QLatin1Char('\n'), 0, 0));
    box.setAccessibleDescription(text);
    if (kind != MessageKind::Confirmation) {
        box.exec();
        return MessageAnswer::Ok;
    }
    return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}
