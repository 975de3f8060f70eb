#pragma once

// What the tests of the main window's steps share: the configurator driven through its buttons.

#include "common/program_values.h"
#include "shell/configurator_windows.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

const QString No_Configuration = "None Configuration Opened ";
const QString Use_Step_1 = "Use Step1 to open or create new configuration";
const QString Opened_Configuration = "Opened Configuration of the Converter : ";
const QString Project_Not_Valid = "Error! Project not Valid";

// The whole configurator in a workspace of its own. The windows that other parts provide are
// replaced by recorders; message boxes are answered with OK and recorded.
class Workflow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        Set_Message_Handler([this](MessageKind, const QString& text) {
            shown.append(text);
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        windows.reset();
        Set_Message_Handler({});
    }

    void Start()
    {
        windows = std::make_unique<ConfiguratorWindows>(workspace.path());
        OtherWindows other;
        other.Show_About = [this] { opened.append("About"); };
        other.Show_Soft_Options = [this] {
            opened.append("Options");
            return options_answer();
        };
        other.Show_Boot_TCP = [this](int typeForm) { opened.append(QString("TCP %1").arg(typeForm)); };
        other.Show_Boot_Ser = [this](int typeForm, int hardwareType) {
            opened.append(QString("Ser %1 %2").arg(typeForm).arg(hardwareType));
        };
        other.Set_Lang_Boot_Ser = [this] { captioned.append("Ser"); };
        other.Set_Lang_Boot_TCP = [this] { captioned.append("TCP"); };
        other.Set_Lang_Soft_Options = [this] { captioned.append("Options"); };
        Main().Attach_Other_Windows(other);
        Main().show();
    }
    Configurator_Window& Main() { return windows->FVeldrinoFirmWare; }

    // Clicks `button` as a user would. Every modal dialog that opens meanwhile is handed to `act`
    // and then, should it still be open, closed with Cancel, so that no test waits for a person.
    void Click(LbButton* button, const std::function<void(QDialog*)>& act = {})
    {
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown_dialogs.append(dialog);
            if (act)
                act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        watcher.start();
        button->click();
    }

    QString Folder(const QString& name) const { return workspace.filePath(name); }
    QString Project(const QString& name) const { return Folder("PROJECTS/" + name); }
    void Write(const QString& name, const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(Folder(name)).path());
        QFile file(Folder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A configuration that is active from the start.
    void Start_With_Active(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(Project(name + "/bin")));
        Write("Veldrin.xml", "<Conf_Settings><lastproj><projectname>" + name.toUtf8()
                                 + "</projectname></lastproj></Conf_Settings>");
        Start();
        ASSERT_EQ(Program_Values().Project_Dir, Project(name));
    }
    QStringList Labels() { return {Main().L_Name_Conf->text(), Main().L_Name_Conf_L2->text()}; }

    QTemporaryDir workspace;
    std::unique_ptr<ConfiguratorWindows> windows;
    QStringList shown;
    QStringList opened;
    QStringList captioned;
    QList<QDialog*> shown_dialogs;
    std::function<bool()> options_answer = [] { return false; };
};
