#pragma once

#include "widgets/link_label.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

class LbButton;
class Language_Slot;
class QCheckBox;
class QLabel;
class QTabWidget;

// What the options dialog asks of the main window, which owns the windows' captions and the
// update timer.
struct Options_Main_Window {
    std::function<void()> Change_Language;   // re-captions every window in the loaded language
    std::function<void()> Set_Update_Timer;  // follows the internet and update settings
};

// The software options: the user-interface language, chosen from the flags of the language files,
// and whether the program may use the internet and look for a newer version of itself. A chosen
// language is applied to every window at once; the program-wide values change only on OK.
class Options_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Options_Dialog(Options_Main_Window mainWindow, QWidget* parent = nullptr);

    void Set_Lang();
    // Lists the language files of the language folder and shows page 1.
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    // `CB_Update` only with the internet allowed, the check button only with both boxes ticked.
    void Update_CheckBox();
    // Asks the maker's web server for the newest version: true when it is newer than this one.
    bool Check_Version();

    int Show_Page = 1;
    QStringList SL_Languages;
    QString Language_In_Use;

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QWidget* TS_Con_Options;
    QLabel* L_Sel_Lang;
    std::array<Language_Slot*, 6> Btn_L;  // the six slots, each a flag and a name pressed as one
    std::array<QLabel*, 6> I_L;           // I_L1 to I_L6, the flags of the six slots
    std::array<QLabel*, 6> L_L;           // L_L1 to L_L6, their language names
    LbButton* Btn_Prev;
    LbButton* Btn_Next;
    QLabel* L_Page_Lang;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    LbButton* Btn_Check_Update;
    Link_Label* LL_Check_Update;
    QWidget* P_Button;
    LbButton* Btn_OK;
    LbButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void Place_Language_Page();
    void Place_Connection_Page();
    void FormShow();
    void Btn_NextClick(QObject* sender);
    void LangClick(int slot);
    void Btn_OKClick();
    void Btn_Check_UpdateClick();
    void Show_Page_Labels(int page);

    const Options_Main_Window Main_Window;
};
