/*
 * Lets the user pick an interface language from pages of flag slots and set whether the program
 * may go online and look for updates. The widgets are built once, and each new opening reloads the
 * working state from the program-wide values, so choices left by a cancelled opening are dropped.
 * The file list, the page number and the chosen name are shared by the paging and click handlers,
 * which turn a slot number into a list index through the page. Choosing a language loads its texts
 * at once, while its name and both check box values are stored only on OK.
 */
#include "options/options_dialog.h"

#include "common/program_values.h"
#include "localisation/language.h"
#include "options/language_list.h"
#include "options/language_slot.h"
#include "options/maker_web_server.h"
#include "options/version_check.h"
#include "widgets/dialog_panels.h"
#include "widgets/lb_button.h"
#include "widgets/link_label.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <QUrl>
#include <utility>

namespace {

constexpr int Client_Width = 509;
constexpr int Client_Height = 373;

// Left, top of each slot's flag and of its name.
struct SlotPlace {
    QPoint flag;
    QPoint name;
};
// The order runs down the left column and then down the right one, so slot 3 is the top of the
// right column. Positions are relative to the language page.
constexpr SlotPlace Slot_Places[Languages_Per_Page] = {
    {{24, 40}, {80, 56}},   {{26, 94}, {80, 110}},  {{24, 148}, {80, 164}},
    {{254, 40}, {310, 56}}, {{254, 94}, {310, 110}}, {{254, 148}, {310, 164}},
};
constexpr int Flag_Size = Flag_Slot_Size;
// A screen reader's name for the tabs, past the original table.
constexpr int Text_Option_Pages = 152;

}  // namespace

Options_Dialog::Options_Dialog(Options_Main_Window mainWindow, QWidget* parent)
    : QDialog(parent), Main_Window(std::move(mainWindow))
{
    FormCreate();
}

// `Set_Lang` comes last because it writes to widgets from both pages and both panels, which must
// exist by then.
void Options_Dialog::FormCreate()
{
    Make_Fixed_Dialog(this);
    const TitlePanel title = Make_Title_Panel(this);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    PC_Options = new QTabWidget(this);
    PC_Options->setGeometry(0, Title_Panel_Height, Client_Width, Client_Height - Title_Panel_Height - Button_Panel_Height);
    // The pages need no parent here: `addTab` hands them to the tab widget, which then owns them.
    TS_Language = new QWidget;
    TS_Con_Options = new QWidget;
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    Place_Language_Page();
    Place_Connection_Page();

    const ButtonPanel buttons = Make_Button_Panel(this);
    P_Button = buttons.P_Button;
    Btn_OK = buttons.Btn_OK;
    Btn_Cancel = buttons.Btn_Cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &Options_Dialog::Btn_OKClick);
    Place_Fixed_Panels(this, title, buttons, 16, 134, QSize(Client_Width, Client_Height));
    Set_Lang();
}

void Options_Dialog::Place_Language_Page()
{
    L_Sel_Lang = Make_Label(TS_Language, 12, 11, LabelLook::Bold_Grey);
    for (int slot = 0; slot < Languages_Per_Page; ++slot) {
        Btn_L[slot] = new Language_Slot(TS_Language, Slot_Places[slot].flag, Slot_Places[slot].name, Flag_Size);
        // These are the slot's own labels under second names; the slot owns them.
        I_L[slot] = Btn_L[slot]->Flag;
        L_L[slot] = Btn_L[slot]->Name;
        connect(Btn_L[slot], &QAbstractButton::clicked, this, [this, slot] { LangClick(slot); });
    }
    Btn_Prev = Make_Dialog_Button(TS_Language, 12, 204, 110, 25);
    Btn_Next = Make_Dialog_Button(TS_Language, 379, 205, 110, 25);
    for (LbButton* button : {Btn_Prev, Btn_Next})
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_NextClick(button); });
    L_Page_Lang = Make_Label(TS_Language, 220, 212, LabelLook::Grey);
}

void Options_Dialog::Place_Connection_Page()
{
    CB_En_Con = new QCheckBox(TS_Con_Options);
    CB_En_Con->move(12, 16);
    CB_Update = new QCheckBox(TS_Con_Options);
    CB_Update->move(36, 47);
    // `toggled` also fires when code changes a box, so the values set in `FormShow` update the
    // enabled states too.
    for (QCheckBox* box : {CB_En_Con, CB_Update})
        connect(box, &QCheckBox::toggled, this, &Options_Dialog::Update_CheckBox);

    Btn_Check_Update = Make_Dialog_Button(TS_Con_Options, 36, 78, 220, 28);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &Options_Dialog::Btn_Check_UpdateClick);
    LL_Check_Update = new Link_Label(TS_Con_Options);
    LL_Check_Update->move(40, 120);
    // The link's target is always the download page built from the setting, never an answer.
    connect(LL_Check_Update, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
}

void Options_Dialog::Set_Lang()
{
    setWindowTitle(Text(38));
    Set_Label_Text(L_SW_Desc, Text(39));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), Text(40));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), Text(41));
    PC_Options->setAccessibleName(Text(Text_Option_Pages));
    for (Language_Slot* slot : Btn_L)
        slot->Set_Empty_Name(Text(40));
    Set_Label_Text(L_Sel_Lang, Text(42));
    // Stands in as page 1 of 1 until `Show_Page_Labels` writes the real numbers.
    Set_Label_Text(L_Page_Lang, Text(43) + QStringLiteral("1") + Text(44) + QStringLiteral("1"));
    Btn_Prev->setText(Text(45));
    Btn_Next->setText(Text(46));
    CB_En_Con->setText(Text(47));
    CB_En_Con->adjustSize();
    CB_Update->setText(Text(48));
    CB_Update->adjustSize();
    Btn_Check_Update->setText(Text(49));
    Btn_OK->setText(Text(50));
    Btn_Cancel->setText(Text(51));
}

void Options_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is not a new opening.
    if (!event->spontaneous())
        FormShow();
}

void Options_Dialog::FormShow()
{
    const ProgramValues& values = Program_Values();
    // Must be set before the list is built, since the page labels show this name.
    Language_In_Use = values.Language_Name;
    Create_Lang_List();
    // `setChecked` below signals only a real change; this call covers boxes that already hold the
    // stored values.
    Update_CheckBox();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(values.Internet_Enabled);
    CB_Update->setChecked(values.Update_Check_Enabled);
}

void Options_Dialog::Create_Lang_List()
{
    SL_Languages = List_Language_Files(Program_Values().Language_Dir);
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void Options_Dialog::Show_Page_Labels(int page)
{
    Set_Label_Text(L_Sel_Lang, Text(42) + Language_In_Use);
    Set_Label_Text(L_Page_Lang, Text(43) + QString::number(page) + Text(44)
                                    + QString::number(Page_Count(int(SL_Languages.size()))));
}

// `Num_Page` counts from 1. With 14 files there are 3 pages; page 3 starts at entry 12, fills
// slots 0 and 1 and empties the other four. An empty list gives one page with six empty slots and
// neither paging button.
void Options_Dialog::Update_Lang_Page(int Num_Page)
{
    const int pages = Page_Count(int(SL_Languages.size()));
    Show_Page_Labels(Num_Page);
    Btn_Prev->setVisible(Num_Page != 1);
    Btn_Next->setVisible(Num_Page != pages);

    const QString& folder = Program_Values().Language_Dir;
    const int first = (Num_Page - 1) * Languages_Per_Page;
    for (int slot = 0; slot < Languages_Per_Page; ++slot) {
        const int entry = first + slot;
        if (entry < 0 || entry >= SL_Languages.size()) {
            Btn_L[slot]->Show_Empty();
            continue;
        }
        const QString language = Language_Of(SL_Languages[entry]);
        const QString flag = Flag_Picture_Path(folder, language);
        // A picture that cannot be decoded leaves the slot's picture empty; its name stays.
        Btn_L[slot]->Show_Language(language, flag.isEmpty() ? std::nullopt : std::optional(Load_Flag_Picture(flag)));
    }
}

// One handler serves both buttons and tells them apart by pointer. The page stays between 1 and
// the page count.
void Options_Dialog::Btn_NextClick(QObject* sender)
{
    const int pages = Page_Count(int(SL_Languages.size()));
    if (sender == Btn_Next && pages >= Show_Page + 1)
        ++Show_Page;
    else if (sender == Btn_Prev && Show_Page >= 2)
        --Show_Page;
    Update_Lang_Page(Show_Page);
}

void Options_Dialog::LangClick(int slot)
{
    // Slot 4 on page 2 is entry (2 - 1) * 6 + 4 = 10, the eleventh file.
    const int entry = (Show_Page - 1) * Languages_Per_Page + slot;
    if (entry < 0 || entry >= SL_Languages.size())
        return;
    const QString name = Language_Of(SL_Languages[entry]);
    const QString question = Text(54) + Language_In_Use + Text(55) + name + Text(56);
    if (Show_Message(MessageKind::Confirmation, question) != MessageAnswer::Yes)
        return;
    Language_In_Use = name;

    // The texts of the chosen language stay loaded; the program-wide name changes only on OK.
    ProgramValues& values = Program_Values();
    const QString kept = values.Language_Name;
    // `Load_Language` takes the whole settings object, so the chosen name is put there just for
    // this call.
    values.Language_Name = name;
    const QString problem = Load_Language(values);
    values.Language_Name = kept;

    Main_Window.Change_Language();
    // `Set_Lang` leaves the language name out and writes page 1 of 1, so the labels are rewritten
    // after the windows are re-captioned.
    Show_Page_Labels(Show_Page);
    if (!problem.isEmpty())
        Show_Message(MessageKind::Error, Text(Text_Language_File_Too_Large) + QLatin1Char('\n') + problem);
}

void Options_Dialog::Update_CheckBox()
{
    // This goes first because the next line reads the enabled state. A disabled box keeps its
    // tick, which is still stored on OK.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void Options_Dialog::Btn_OKClick()
{
    ProgramValues& values = Program_Values();
    values.Language_Name = Language_In_Use;
    values.Internet_Enabled = CB_En_Con->isChecked();
    values.Update_Check_Enabled = CB_Update->isChecked();
    // The timer follows the stored settings, so they must be written before this call.
    Main_Window.Set_Update_Timer();
    accept();
}

bool Options_Dialog::Check_Version()
{
    return Server_Has_Newer_Version();
}

// A failed request counts as no newer version, so it shows the same text as an up-to-date program.
// The result stays visible until the next opening hides it.
void Options_Dialog::Btn_Check_UpdateClick()
{
    if (Check_Version())
        LL_Check_Update->Show_Link(Download_Link(Text(52)));
    else
        LL_Check_Update->Show_Text(Text(53));
    // No layout manages this label, so it must be resized to its new text.
    LL_Check_Update->adjustSize();
    LL_Check_Update->show();
}
