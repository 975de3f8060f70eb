#pragma once

// The base of the two update dialogs.

#include "update_dialogs/update_command.h"

#include <QDialog>
#include <QList>
#include <functional>

class LbButton;
class QCheckBox;
class QLabel;

// What the serial and the Ethernet update dialogs share: the frame with the software code at the
// top and the buttons at the bottom, the operations of step 2, and the change between the steps.
// Each dialog adds the controls of its first step and captions everything from its own texts.
class Update_Dialog : public QDialog {
    Q_OBJECT
public:
    // Set by the caller before showing: 0 update the device, 1 read its configuration back.
    int Type_Form = 0;

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_Options;
    QCheckBox* CB_Firmware;
    QCheckBox* CB_Read_Firm;
    QCheckBox* CB_Conf;
    QCheckBox* CB_Read_Conf;
    QWidget* P_Button;
    LbButton* Btn_Cancel;
    LbButton* Btn_Next;
    LbButton* Btn_Update;

protected:
    explicit Update_Dialog(QWidget* parent);

    // Runs at every opening (not when the window is restored from the task bar).
    virtual void FormShow() = 0;
    void showEvent(QShowEvent* event) override;

    bool Read_Back() const { return Type_Form == 1; }
    // Step 1 with `controls`: an update goes on with Next; a read-back is the single step, with
    // Update alone.
    void Show_First_Step(const QList<QWidget*>& controls);
    // Step 2: `controls` of step 1 give way to the operations, and Update takes the place of
    // Cancel and Next.
    void Show_Second_Step(const QList<QWidget*>& controls);
    Operations Ticked() const;
    // Runs `execute` on a click of Update, one run at a time: a read-back's pauses let the window
    // take events, and a second click then must not start a second, nested run.
    void On_Execute(std::function<void()> execute);

private:
    QList<QWidget*> Operation_Controls() const;

    bool Executing = false;
};

// serupdate reads back every write: `readBack` shows the tick of `write` and cannot be changed on
// its own.
void Follow_Write_Box(QCheckBox* write, QCheckBox* readBack);

// Whether `command` can be started; if not, says which path its command line cannot carry and why,
// after which nothing may be started.
bool Command_Fits(const Updater_Command& command);

// Before a read-back: deletes the image a previous read-back left at `imagePath`, then asks before
// the active configuration's parameter file is overwritten. False, after text 118, when the user
// does not want that; the old image stays deleted.
bool Prepare_Read_Back(const QString& imagePath);
