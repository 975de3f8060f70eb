#pragma once

// The configurator's message boxes, and the handler through which tests answer them.

#include <QString>
#include <functional>

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class MessageAnswer { Ok, Yes, No };

// Shows a modal message box: Error, Warning and Information with one OK button, Confirmation
// with Yes and No. Returns the button the user pressed.
MessageAnswer Show_Message(MessageKind kind, const QString& text);

// Tests answer the boxes through a handler instead of a person; an empty handler restores the
// real boxes.
using MessageHandler = std::function<MessageAnswer(MessageKind, const QString&)>;
void Set_Message_Handler(MessageHandler handler);
