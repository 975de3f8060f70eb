#pragma once

// The updater's message boxes, and the handler that replaces them where nobody can press OK.

#include <QString>
#include <functional>

// The updater's two message boxes, each with one OK button. A handler replaces the boxes where
// nobody can press OK: in tests, and when the updater runs unattended.
enum class UpdaterMessage { Error, Warning };

void Show_Updater_Message(UpdaterMessage kind, const QString& text);

using UpdaterMessageHandler = std::function<void(UpdaterMessage, const QString&)>;
void Set_Updater_Message_Handler(UpdaterMessageHandler handler);  // empty: real boxes again
