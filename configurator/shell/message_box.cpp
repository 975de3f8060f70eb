/*
 * Shows a message and returns the user's answer, through a replaceable handler or a modal Qt box.
 * Both functions share one process-wide handler, and while it is set, it answers in place of the
 * boxes.
 */
#include "shell/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageHandler& handler()
{
    static MessageHandler current;
    return current;
}
}  // namespace

void Set_Message_Handler(MessageHandler newHandler)
{
    handler() = std::move(newHandler);
}

MessageAnswer Show_Message(MessageKind kind, const QString& text)
{
    // An empty std::function tests false, so setting an empty handler brings the Qt boxes back.
    if (handler())
        return handler()(kind, text);

    QWidget* parent = QApplication::activeWindow();
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case MessageKind::Error:
        QMessageBox::critical(parent, title, text);
        return MessageAnswer::Ok;
    case MessageKind::Warning:
        QMessageBox::warning(parent, title, text);
        return MessageAnswer::Ok;
    case MessageKind::Information:
        QMessageBox::information(parent, title, text);
        return MessageAnswer::Ok;
    case MessageKind::Confirmation:
        // Any result but Yes, such as closing with Escape, counts as No.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No)
                       == QMessageBox::Yes
                   ? MessageAnswer::Yes
                   : MessageAnswer::No;
    }
    return MessageAnswer::Ok;
}
