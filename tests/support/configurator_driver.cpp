/*
 * Answers modal dialogs from a timer, since the click that opens one may not return until it
 * closes. A session method first queues an answer with the driver, then clicks; while the dialog's
 * events run, the timer finds it as the active modal widget and runs the answer. Steps must
 * therefore be queued before the click, in the order their dialogs open. Message boxes go through
 * the installed handler instead, which leaves their texts and kinds in the session.
 */
#include "configurator_driver.h"

#include "common/program_values.h"
#include "device_config/par_gen_file.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

Dialog_Driver::Dialog_Driver()
{
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
    timer.start();
}

void Dialog_Driver::Look()
{
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // An answer can let events run, so the timer may fire again inside it; without busy that call
    // would cancel the dialog being answered or start the next step early.
    if (busy || !modal)
        return;
    busy = true;
    if (!steps.isEmpty() && steps.first().first == modal) {
        // The step leaves the list before it runs, so Done() can be true while the last answer is
        // still at work.
        steps.takeFirst().second();  // may wait for an updater, with events going on
    } else {
        // A dialog queued further back lands here too; its step stays queued, so Click reports
        // both failures.
        Unexpected.append(modal->windowTitle());
        modal->reject();
    }
    busy = false;
}

void Select(QComboBox* list, const QString& text)
{
    const int row = list->findText(text);
    // A failed assertion leaves only this function; the calling answer goes on with its next line.
    ASSERT_GE(row, 0) << text.toStdString();
    list->setCurrentIndex(row);
}

Configurator_Session::Configurator_Session(const QString& exeDir)
{
    Set_Message_Handler([this](MessageKind kind, const QString& text) {
        shown.append(text);
        kinds.append(kind);
        return kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
    });
    windows = std::make_unique<ConfiguratorWindows>(exeDir);
    windows->FVeldrinoFirmWare.show();
}

Configurator_Session::~Configurator_Session()
{
    // The windows go first, while the handler can still take their messages; it holds this, so it
    // must not outlive the session.
    windows.reset();
    Set_Message_Handler({});
}

void Configurator_Session::Click(LbButton* button)
{
    button->click();
    EXPECT_TRUE(driver.Done()) << "a dialog did not open";
    EXPECT_TRUE(driver.Unexpected.isEmpty()) << driver.Unexpected.join("; ").toStdString();
}

void Configurator_Session::Create_Configuration(const QString& name, const QString& model, const QString& speed,
                                                const QString& parity)
{
    driver.Then(&windows->FNew_Project, [=, this] {
        windows->FNew_Project.E_New_Proj->setText(name);
        windows->FNew_Project.Btn_OK->click();
    });
    Click(Main().Btn_New);
    Set_Parameters(model, speed, parity);
}

void Configurator_Session::Set_Parameters(const QString& model, const QString& speed, const QString& parity)
{
    driver.Then(&windows->FParGen, [=, this] {
        Parameters_Dialog& dialog = windows->FParGen;
        Select(dialog.CB_HardType, model);
        Select(dialog.CB_MBus_Baud, speed);
        Select(dialog.CB_MBus_Parity, parity);
        dialog.Btn_OK->click();
    });
    Click(Main().Btn_Prm_Gen);
}

void Configurator_Session::Serial_Update(const QString& port, Operations ticked)
{
    // The arguments are captured by copy because the step runs after this method has returned.
    driver.Then(&windows->FBootSer, [=, this] {
        Select(windows->FBootSer.CB_Com, port);
        Execute_Serial_Update(ticked);
    });
}

void Configurator_Session::Execute_Serial_Update(Operations ticked)
{
    Serial_Update_Dialog& dialog = windows->FBootSer;
    dialog.Btn_Next->click();
    dialog.CB_Firmware->setChecked(ticked.Firmware);
    dialog.CB_Read_Firm->setChecked(ticked.Read_Firm);
    dialog.CB_Conf->setChecked(ticked.Conf);
    dialog.CB_Read_Conf->setChecked(ticked.Read_Conf);
    dialog.Btn_Update->click();
    dialog.reject();
}

void Configurator_Session::Choose_Model_For_Download(int row)
{
    driver.Then(&windows->FDownloadHardware, [=, this] {
        windows->FDownloadHardware.CB_HardType->setCurrentIndex(row);
        windows->FDownloadHardware.Btn_OK->click();
    });
}

QString Configurator_Session::ParGen(int element)
{
    const LoadedParGen loaded = Load_ParGen(Program_Values().ParGen_Path);
    EXPECT_EQ(loaded.state, ParGenState::Loaded);
    return loaded.texts[element].value_or("<missing>");
}
