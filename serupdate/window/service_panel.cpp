#include "window/service_panel.h"

#include "window/progress_window.h"
#include "window/updater_messages.h"

#include "system/path_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int WholeArea = 0;  // a read length of 0 covers the whole area
constexpr int PageArea = 2;

QLabel* Add_Label(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, 130, 17);
    label->hide();
    return label;
}
}  // namespace

QString Choose_File_With_Dialog(FileDialogKind kind, const QString& startFolder)
{
    QFileDialog dialog(nullptr, QString(), startFolder);
    if (kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("bin"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

ServicePanel::ServicePanel(UpdaterDevice& device, Progress_Window& progress, bool hardwareXL, QString programFolder,
                           QWidget* parent)
    : QFrame(parent)
    , CB_ComPort(new QComboBox(this))
    , Port_Caption(Add_Label(this, QStringLiteral("Com Port:"), 8, 10))
    , Init_Button(Add_Button(QStringLiteral("Init"), 8, 56, &ServicePanel::Init_Click))
    , Read_Protection_Button(Add_Button(QStringLiteral("Read Protection"), 8, 88, &ServicePanel::Read_Protection_Click))
    , Read_Program_Button(Add_Button(QStringLiteral("Read program memory"), 150, 8, &ServicePanel::Read_Program_Memory_Click))
    , Write_Program_Button(Add_Button(QStringLiteral("Write program memory"), 150, 40, &ServicePanel::Write_Program_Memory_Click))
    , Read_Ext_Pg_Button(Add_Button(QStringLiteral("Read ext mem PG"), 150, 72, &ServicePanel::Read_Ext_Memory_Pg_Click))
    , Write_Ext_Pg_Button(Add_Button(QStringLiteral("Write ext mem PG"), 150, 104, &ServicePanel::Write_Ext_Memory_Pg_Click))
    , Read_Ext_Var_Button(Add_Button(QStringLiteral("Read ext mem Var"), 150, 136, &ServicePanel::Read_Ext_Memory_Var_Click))
    , Write_Ext_Var_Button(Add_Button(QStringLiteral("Write ext mem Var"), 150, 168, &ServicePanel::Write_Ext_Memory_Var_Click))
    , Read_Ext_Page_Button(Add_Button(QStringLiteral("Read ext mem Page"), 295, 8, &ServicePanel::Read_Ext_Memory_Page_Click))
    , Write_Ext_Page_Button(Add_Button(QStringLiteral("Write ext mem Page"), 295, 40, &ServicePanel::Write_Ext_Memory_Page_Click))
    , Delete_Ext_Memory_Button(Add_Button(QStringLiteral("Del ext memory"), 295, 72, &ServicePanel::Delete_Ext_Memory_Click))
    , Reset_Button(Add_Button(QStringLiteral("Reset"), 295, 104, &ServicePanel::Reset_Click))
    , Test_Request_Button(Add_Button(QStringLiteral("Button4"), 295, 136, &ServicePanel::Test_Request_Click))
    , Worker_State(Add_Label(this, QStringLiteral("----"), 8, 200))
    , Init_Result(Add_Label(this, QStringLiteral("----"), 8, 120))
    , Protection_Result(Add_Label(this, QStringLiteral("Label9"), 8, 140))
    , Device(device)
    , Progress(progress)
    , HardwareXL(hardwareXL)
    , ProgramFolder(std::move(programFolder))
{
    setAutoFillBackground(true);
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    setPalette(yellow);

    for (int port = 1; port <= 10; ++port)
        CB_ComPort->addItem(QStringLiteral("Com%1").arg(port));
    CB_ComPort->setEditable(true);
    CB_ComPort->setCurrentText(QStringLiteral("Com1"));
    CB_ComPort->setGeometry(8, 28, 130, 22);
    CB_ComPort->hide();
    // A screen reader names the closed list after its label, the typing field and the open list
    // after their own names.
    Port_Caption->setBuddy(CB_ComPort);
    const QString portName = QStringLiteral("Com Port");
    CB_ComPort->setAccessibleName(portName);
    CB_ComPort->lineEdit()->setAccessibleName(portName);
    CB_ComPort->view()->setAccessibleName(portName);

    Reset_Button->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Read_Ext_Page_Button->setEnabled(false);
    Write_Ext_Page_Button->setEnabled(false);
}

QPushButton* ServicePanel::Add_Button(const QString& caption, int x, int y, void (ServicePanel::*handler)())
{
    auto* button = new QPushButton(caption, this);
    button->setGeometry(x, y, 140, 25);
    button->hide();
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void ServicePanel::Init_Click()
{
    Progress.close();  // the transfer it follows belongs to the worker that is about to end
    const bool opened = Device.Init(Path_Bytes(CB_ComPort->currentText()));
    Init_Result->setText(opened ? QStringLiteral("Initialized") : QStringLiteral("Error in init"));
}

void ServicePanel::Read_Protection_Click()
{
    const bool matches = Device.Check_Identity(HardwareXL);
    if (HardwareXL)
        Protection_Result->setText(matches ? QStringLiteral("OK") : QStringLiteral("NO"));
}

bool ServicePanel::Device_Allowed()
{
    Read_Protection_Click();
    if (Device.DeviceMatches())
        return true;
    Show_Updater_Message(UpdaterMessage::Warning, QStringLiteral("Protection"));
    return false;
}

void ServicePanel::Read_To_File(Read_Start start, int area)
{
    if (!Device_Allowed())
        return;
    const QString file = ChooseFile(FileDialogKind::Save, ProgramFolder);
    if (file.isEmpty())
        return;
    Transfer_Worker& worker = *Device.Worker();
    worker.FileName = file.toStdString();
    if ((worker.*start)(area, WholeArea) == Start_Result::Started)
        Progress.Follow(worker);
}

void ServicePanel::Write_From_File(Write_Start start, int area, int pauseBeforeProgress)
{
    if (!Device_Allowed())
        return;
    const QString file = ChooseFile(FileDialogKind::Open, ProgramFolder);
    if (file.isEmpty())
        return;
    Transfer_Worker& worker = *Device.Worker();
    worker.FileName = file.toStdString();
    int64_t size = 0;
    if ((worker.*start)(area, size) != Start_Result::Started)
        return;
    if (pauseBeforeProgress > 0)
        Device.Pause(pauseBeforeProgress);
    Progress.Follow(worker);
}

void ServicePanel::Read_Program_Memory_Click() { Read_To_File(&Transfer_Worker::StartRead, 0); }
void ServicePanel::Write_Program_Memory_Click() { Write_From_File(&Transfer_Worker::StartWrite, 0); }
void ServicePanel::Read_Ext_Memory_Pg_Click() { Read_To_File(&Transfer_Worker::StartExtRead, 0); }
void ServicePanel::Write_Ext_Memory_Pg_Click() { Write_From_File(&Transfer_Worker::StartExtWrite, 0); }
void ServicePanel::Read_Ext_Memory_Var_Click() { Read_To_File(&Transfer_Worker::StartExtRead, 1); }
void ServicePanel::Write_Ext_Memory_Var_Click() { Write_From_File(&Transfer_Worker::StartExtWrite, 1); }
void ServicePanel::Read_Ext_Memory_Page_Click() { Read_To_File(&Transfer_Worker::StartExtRead, PageArea); }
void ServicePanel::Write_Ext_Memory_Page_Click() { Write_From_File(&Transfer_Worker::StartExtWrite, PageArea, 100); }

void ServicePanel::Delete_Ext_Memory_Click()
{
    if (Device_Allowed())
        Device.Worker()->StartErase();
}

void ServicePanel::Reset_Click()
{
    if (Device_Allowed())
        Device.Worker()->RequestIdle();
}

void ServicePanel::Test_Request_Click()
{
    if (Transfer_Worker* worker = Device.Worker())
        worker->StartTestRequest();
}

void ServicePanel::Show_Worker_State()
{
    const Transfer_Worker* worker = Device.Worker();
    if (!worker)
        return;
    const QString state = QStringLiteral("%1  %2  %3")
                              .arg(static_cast<int>(worker->State.load()))
                              .arg(worker->BlockCount.load())
                              .arg(worker->ErrorFlag.load() ? 1 : 0);
    if (Worker_State->text() != state)  // a label is laid out and repainted at every new text
        Worker_State->setText(state);
}
