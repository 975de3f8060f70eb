/*
 * Gives the dialog tests a common fixture in which a click on Update ends in a log entry and a
 * message ends in a list. SetUp points the program-wide values at a temporary workspace, puts the
 * probe there under the names of both updaters and installs the message handler. A test then opens
 * a dialog with Serial() or Ethernet(), clicks, and reads log and shown. TearDown takes the
 * handler and the port variable away again.
 */
#pragma once

// Both update dialogs on their own, in a workspace of their own, with a program of the tests' own
// in place of the updaters that records how it was started; messages are recorded and answered.

#include "common/program_values.h"
#include "launch_probe.h"
#include "localisation/language.h"
#include "update_dialogs/serial_update_dialog.h"
#include "update_dialogs/ethernet_update_dialog.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Answers every echo at once.
class Answering_Echo : public Echo_Client {
public:
    // Returns the full length sent, as if the whole payload had come back, so a ping finds a
    // device without a network.
    int Echo(const QString&, const QByteArray& data, std::chrono::milliseconds) override { return static_cast<int>(data.size()); }
};

class UpdateDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.SW_Code_Text = "QX20418";
        values.Exe_Dir = workspace.path();
        values.Master_Dir = workspace.filePath("MASTER");
        values.Download_Dir = workspace.filePath("DOWNLOAD");
        values.Project_Dir = workspace.filePath("PROJECTS/Plant1");
        values.ParGen_Path = values.Project_Dir + "/ParGen.xml";
        // These values outlive a test, so an address or port left by the one before would be
        // preselected here.
        values.Last_IP.clear();
        values.Last_Port.clear();
        for (const QString& folder : {values.Master_Dir, values.Download_Dir, values.Project_Dir + "/bin"})
            QDir().mkpath(folder);
        for (const char* updater : {"serupdate", "netupdate"})
            ASSERT_TRUE(QFile::copy(ProbeLog::Program(), workspace.filePath(updater)));
        qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim-a:/tmp/sim-b");
        // The handler reads answer at the moment of the message, so a test can change it between
        // two clicks. Messages other than confirmations get Ok.
        Set_Message_Handler([this](MessageKind kind, const QString& text) {
            shown.append(text);
            return kind == MessageKind::Confirmation ? answer : MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must be gone before the fixture is.
        Set_Message_Handler({});
        qunsetenv("EXTRA_SERIAL_PORTS");
    }
    QString Path(const QString& name) const { return workspace.filePath(name); }
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::unique_ptr<Serial_Update_Dialog> Serial(int typeForm, int hardwareType)
    {
        auto dialog = std::make_unique<Serial_Update_Dialog>();
        // The type is set before show(), because opening is when the dialog arranges its steps.
        dialog->Type_Form = typeForm;
        dialog->Hardware_Type = hardwareType;
        dialog->show();
        return dialog;
    }
    std::unique_ptr<Ethernet_Update_Dialog> Ethernet(int typeForm)
    {
        auto dialog = std::make_unique<Ethernet_Update_Dialog>();
        dialog->Set_Echo_Client(std::make_unique<Answering_Echo>());
        dialog->Type_Form = typeForm;
        dialog->show();
        return dialog;
    }
    QByteArray Read_ParGen() const
    {
        QFile file(Program_Values().ParGen_Path);
        // A missing file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Type_Address(Ethernet_Update_Dialog& dialog, const QStringList& parts)
    {
        QLineEdit* fields[] = {dialog.E_IP1, dialog.E_IP2, dialog.E_IP3, dialog.E_IP4};
        // Needs four parts, one for each field.
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(parts[i]);
    }

    QTemporaryDir workspace;
    ProbeLog log;
    QStringList shown;
    MessageAnswer answer = MessageAnswer::Yes;
};
