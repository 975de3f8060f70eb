#include "window/updater_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
UpdaterMessageHandler& Handler()
{
    static UpdaterMessageHandler current;
    return current;
}
}  // namespace

void Set_Updater_Message_Handler(UpdaterMessageHandler handler)
{
    Handler() = std::move(handler);
}

void Show_Updater_Message(UpdaterMessage kind, const QString& text)
{
    if (Handler()) {
        Handler()(kind, text);
        return;
    }
    QWidget* parent = QApplication::activeWindow();
    const QString title = QApplication::applicationDisplayName();
    if (kind == UpdaterMessage::Error)
        QMessageBox::critical(parent, title, text);
    else
        QMessageBox::warning(parent, title, text);
}
