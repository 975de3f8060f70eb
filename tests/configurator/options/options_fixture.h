#pragma once

#include "common/program_values.h"
#include "options/options_dialog.h"
#include "shell/configurator_windows.h"
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// The whole configurator in a workspace of its own, with its real options and About windows.
// Message boxes are recorded and answered with `answer`.
class OptionsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // Nothing listens there: a version check that a test did not mean to run stays on this
        // machine and finds no newer version.
        qputenv("MAKER_WEB_SERVER", "127.0.0.1:1");
        Set_Message_Handler([this](MessageKind, const QString& text) {
            questions.append(text);
            return answer;
        });
    }
    void TearDown() override
    {
        windows.reset();
        Set_Message_Handler({});
        qunsetenv("MAKER_WEB_SERVER");
    }

    void Start()
    {
        windows = std::make_unique<ConfiguratorWindows>(workspace.path());
        Main().show();
    }
    Configurator_Window& Main() { return windows->FVeldrinoFirmWare; }
    Options_Dialog& Options() { return windows->FSoftOptions; }

    void Write(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(workspace.filePath(name)).path());
        QFile file(workspace.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void Write_Flag(const QString& name, QColor colour)
    {
        QDir().mkpath(workspace.filePath("LANGUAGE"));
        QImage flag(48, 48, QImage::Format_RGB888);
        flag.fill(colour);
        ASSERT_TRUE(flag.save(workspace.filePath("LANGUAGE/" + name), "BMP"));
    }

    // Clicks `button`; the modal dialog that it opens is handed to `act`, which closes it.
    void Click_Modal(QAbstractButton* button, const std::function<void(QDialog*)>& act)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            acted = dialog != nullptr;
            if (dialog)
                act(dialog);
        });
        button->click();
        EXPECT_TRUE(acted) << "no modal dialog opened";
    }

    // The slot of the options dialog that shows `language` on the current page, or -1.
    int Slot_Of(const QString& language)
    {
        for (int slot = 0; slot < 6; ++slot)
            if (!Options().L_L[slot]->isHidden() && Options().L_L[slot]->text() == language)
                return slot;
        return -1;
    }

    QTemporaryDir workspace;
    std::unique_ptr<ConfiguratorWindows> windows;
    QStringList questions;
    MessageAnswer answer = MessageAnswer::Yes;
};
