#include "device_config/parameters_dialog.h"

#include "common/program_values.h"
#include "device_config/dialog_checks.h"
#include "device_config/hardware_list.h"
#include "device_config/par_gen_file.h"
#include "widgets/accessible_names.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/window_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <limits>
#include <tuple>

namespace {

constexpr int Client_Width = 312;
constexpr int Group_Width = 296;
constexpr int Folded_Height = 26;
constexpr int Octet_Lefts[4] = {16, 82, 148, 214};

int Bottom(const QWidget* widget)
{
    return widget->y() + widget->height();
}

QComboBox* Make_List(QWidget* parent, int left, int top, int width)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    list->setGeometry(left, top, width, 22);
    return list;
}

// Four octet edits in a row with a "." between neighbours.
std::array<QLineEdit*, 4> Make_Octet_Row(QWidget* parent, int top)
{
    std::array<QLineEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        edits[i] = new QLineEdit(parent);
        edits[i]->setGeometry(Octet_Lefts[i], top, 60, 21);
        // The toolkit's default limit would cut a longer stored text when the dialog is confirmed.
        edits[i]->setMaxLength(std::numeric_limits<int>::max());
        if (i > 0)
            Set_Label_Text(Make_Label(parent, Octet_Lefts[i] - 5, top + 4, LabelLook::Bold_Grey), QStringLiteral("."));
    }
    return edits;
}

LbButton* Make_Fold_Button(QGroupBox* group, QStyle::StandardPixmap picture)
{
    LbButton* button = Make_Dialog_Button(group, 280, 10, 11, 11);
    button->setIcon(group->style()->standardIcon(picture));
    button->setIconSize(QSize(9, 9));
    button->Set_Padding(QStringLiteral("0px"));
    return button;
}

void Select(QComboBox* list, int position)
{
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

}  // namespace

Parameters_Dialog::Parameters_Dialog(QWidget* parent) : QDialog(parent)
{
    FormCreate();
}

void Parameters_Dialog::FormCreate()
{
    Make_Fixed_Dialog(this);
    Make_Controls();
    Set_Label_Text(L_SW_Code, Program_Values().SW_Code_Text);
    for (const Group& group : groups)
        group.box->hide();
    Collapse_Expand_Creation();
    Connect_Controls();
    Move_GroupBoxs();
    Set_Lang();
}

void Parameters_Dialog::Make_Controls()
{
    L_SW_Code = Make_Label(this, 16, 8, LabelLook::Software_Code);
    L_SW_Desc = Make_Label(this, 16, 42, LabelLook::Bold_Grey);

    GB_HardType = new QGroupBox(this);
    CB_HardType = Make_List(GB_HardType, 16, 21, 258);

    GB_MBus = new QGroupBox(this);
    L_MBus_Baud = Make_Label(GB_MBus, 16, 24, LabelLook::Grey);
    CB_MBus_Baud = Make_List(GB_MBus, 84, 21, 190);
    for (std::uint32_t speed : MBus_Speeds)
        CB_MBus_Baud->addItem(QString::number(speed));
    L_MBus_Parity = Make_Label(GB_MBus, 16, 58, LabelLook::Grey);
    CB_MBus_Parity = Make_List(GB_MBus, 84, 55, 190);
    L_MBus_Baud->setBuddy(CB_MBus_Baud);
    L_MBus_Parity->setBuddy(CB_MBus_Parity);
    for (const char* parity : MBus_Parity_Names)
        CB_MBus_Parity->addItem(QString::fromLatin1(parity));

    GB_Ethernet = new QGroupBox(this);
    L_IP_Add = Make_Label(GB_Ethernet, 16, 24, LabelLook::Grey);
    std::tie(E_IP1, E_IP2, E_IP3, E_IP4) = std::tuple_cat(Make_Octet_Row(GB_Ethernet, 43));
    L_SM_Add = Make_Label(GB_Ethernet, 17, 79, LabelLook::Grey);
    std::tie(E_SM1, E_SM2, E_SM3, E_SM4) = std::tuple_cat(Make_Octet_Row(GB_Ethernet, 98));
    CB_En_GAT = new QCheckBox(GB_Ethernet);
    CB_En_GAT->setGeometry(16, 134, 258, 17);
    std::tie(E_GAT1, E_GAT2, E_GAT3, E_GAT4) = std::tuple_cat(Make_Octet_Row(GB_Ethernet, 154));

    Btn_HardType_Collapse = Make_Fold_Button(GB_HardType, QStyle::SP_ArrowUp);
    Btn_HardType_Expande = Make_Fold_Button(GB_HardType, QStyle::SP_ArrowDown);
    Btn_MBus_Collapse = Make_Fold_Button(GB_MBus, QStyle::SP_ArrowUp);
    Btn_MBus_Expande = Make_Fold_Button(GB_MBus, QStyle::SP_ArrowDown);
    Btn_Ethernet_Collapse = Make_Fold_Button(GB_Ethernet, QStyle::SP_ArrowUp);
    Btn_Ethernet_Expande = Make_Fold_Button(GB_Ethernet, QStyle::SP_ArrowDown);

    Btn_OK = Make_Dialog_Button(this, 71, 0, 112, 28);
    Make_Default_Button(Btn_OK);
    Btn_Cancel = Make_Dialog_Button(this, 192, 0, 112, 28);

    groups = {{
        {GB_HardType, Btn_HardType_Collapse, Btn_HardType_Expande, CB_HardType, {CB_HardType}, &GB_HardType_Visible},
        {GB_MBus, Btn_MBus_Collapse, Btn_MBus_Expande, CB_MBus_Parity, {L_MBus_Baud, CB_MBus_Baud}, &GB_MBus_Visible},
        {GB_Ethernet, Btn_Ethernet_Collapse, Btn_Ethernet_Expande, E_GAT4, {L_IP_Add}, &GB_Ethernet_Visible},
    }};
}

void Parameters_Dialog::Connect_Controls()
{
    for (QComboBox* list : {CB_HardType, CB_MBus_Baud, CB_MBus_Parity})
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] { On_Change(list); });
    for (QLineEdit* edit : Octet_Edits()) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { On_Change(edit); });
        edit->installEventFilter(this);
    }
    connect(CB_En_GAT, &QCheckBox::toggled, this, &Parameters_Dialog::On_Click);
    for (const Group& group : groups) {
        LbButton* collapse = group.collapse;
        LbButton* expand = group.expand;
        connect(collapse, &QPushButton::clicked, this, [this, collapse] { Btn_GB_Collapse(collapse); });
        connect(expand, &QPushButton::clicked, this, [this, expand] { Btn_GB_Expande(expand); });
    }
    connect(Btn_OK, &QPushButton::clicked, this, &Parameters_Dialog::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &Parameters_Dialog::Btn_CancelClick);
}

std::array<QLineEdit*, 12> Parameters_Dialog::Octet_Edits() const
{
    return {E_IP1, E_IP2, E_IP3, E_IP4, E_SM1, E_SM2, E_SM3, E_SM4, E_GAT1, E_GAT2, E_GAT3, E_GAT4};
}

void Parameters_Dialog::Collapse_Expand_Creation()
{
    for (const Group& group : groups)
        Show_Folding(group, true);
}

void Parameters_Dialog::Move_GroupBoxs()
{
    RePosition_Objects_032();
}

int Parameters_Dialog::Place_Group(const Group& group, int top)
{
    group.box->move(8, top);
    group.box->resize(Group_Width, *group.unfolded ? Bottom(group.last) + 15 : group.box->height());
    group.box->show();
    return Bottom(group.box);
}

void Parameters_Dialog::RePosition_Objects_032()
{
    const int hardwareBottom = Place_Group(groups[0], 70);
    int bottom = Place_Group(groups[1], hardwareBottom + 6);
    if (CB_HardType->currentIndex() == Hardware_Type_Ethernet)
        bottom = Place_Group(groups[2], bottom + 6);
    else
        GB_Ethernet->hide();
    Btn_OK->move(Btn_OK->x(), bottom + 13);
    Btn_Cancel->move(Btn_Cancel->x(), bottom + 13);
    setFixedSize(Client_Width, bottom + 54);
}

void Parameters_Dialog::Btn_GB_Collapse(QObject* sender)
{
    for (const Group& group : groups) {
        if (group.collapse == sender)
            Show_Folding(group, false);
    }
    Move_GroupBoxs();
}

void Parameters_Dialog::Btn_GB_Expande(QObject* sender)
{
    for (const Group& group : groups) {
        if (group.expand == sender)
            Show_Folding(group, true);
    }
    Move_GroupBoxs();
}

// Folded, a group shrinks to its caption line; the layout gives an unfolded one its height back.
void Parameters_Dialog::Show_Folding(const Group& group, bool unfolded)
{
    if (!unfolded)
        group.box->resize(group.box->width(), Folded_Height);
    for (QWidget* control : group.first_row)
        control->setVisible(unfolded);
    group.collapse->setVisible(unfolded);
    group.expand->setVisible(!unfolded);
    *group.unfolded = unfolded;
}

void Parameters_Dialog::On_Change(QObject* sender)
{
    Is_Change = true;
    if (sender == CB_HardType)
        Move_GroupBoxs();
}

void Parameters_Dialog::On_Click()
{
    Is_Change = true;
}

bool Parameters_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto edits = Octet_Edits();
        const auto edit = std::find(edits.begin(), edits.end(), watched);
        if (edit != edits.end() && static_cast<QKeyEvent*>(event)->text() == QLatin1String("."))
            return KeyPress(*edit);
    }
    return QDialog::eventFilter(watched, event);
}

// "." moves to the next octet instead of being typed; the last octet keeps the focus.
bool Parameters_Dialog::KeyPress(QLineEdit* edit)
{
    const auto edits = Octet_Edits();
    const auto next = std::find(edits.begin(), edits.end(), edit) + 1;
    if (next != edits.end() && (*next)->isVisible() && (*next)->isEnabled())
        (*next)->setFocus(Qt::TabFocusReason);
    return true;
}

void Parameters_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is not a new opening.
    if (event->spontaneous())
        return;
    FormShow();
    // The toolkit placed the window before the opening gave it the height of the groups shown.
    Centre_On_Screen(this);
}

void Parameters_Dialog::FormShow()
{
    // A file that cannot be read has been reported; the controls then keep what they held.
    const LoadedParGen loaded = Load_ParGen();
    if (loaded.state != ParGenState::Failed)
        Show_Values(Text_Reading(loaded.texts));
    Is_Change = false;
    Move_GroupBoxs();
}

void Parameters_Dialog::Show_Values(const ParameterTexts& values)
{
    Select(CB_HardType, values.Hardware_Type);
    Select(CB_MBus_Baud, values.MBus_Baudrate);
    Select(CB_MBus_Parity, values.MBus_Parity);
    const auto edits = Octet_Edits();
    for (int i = 0; i < 4; ++i) {
        edits[i]->setText(values.Ethernet_IP[i]);
        edits[4 + i]->setText(values.Ethernet_SM[i]);
        edits[8 + i]->setText(values.Ethernet_GAT[i]);
    }
    CB_En_GAT->setChecked(values.Ethernet_En_GAT);
}

ParameterTexts Parameters_Dialog::Shown_Values() const
{
    ParameterTexts values;
    values.Hardware_Type = CB_HardType->currentIndex();
    values.MBus_Baudrate = CB_MBus_Baud->currentIndex();
    values.MBus_Parity = CB_MBus_Parity->currentIndex();
    const auto edits = Octet_Edits();
    for (int i = 0; i < 4; ++i) {
        values.Ethernet_IP[i] = edits[i]->text();
        values.Ethernet_SM[i] = edits[4 + i]->text();
        values.Ethernet_GAT[i] = edits[8 + i]->text();
    }
    values.Ethernet_En_GAT = CB_En_GAT->isChecked();
    return values;
}

bool Parameters_Dialog::Controllo_Dati()
{
    const std::optional<int> failing = First_Failing_Octet(Shown_Values());
    if (!failing)
        return true;
    Show_Message(MessageKind::Error, Text(104 + *failing));
    return false;
}

void Parameters_Dialog::Btn_OKClick()
{
    if (!Controllo_Dati())
        return;
    // A file that cannot be written has been reported; the dialog stays open.
    if (Save_ParGen(Dialog_ParGen_Texts(Shown_Values())))
        accept();
}

void Parameters_Dialog::Btn_CancelClick()
{
    if (!Is_Change || Show_Message(MessageKind::Confirmation, Text(116)) == MessageAnswer::Yes)
        reject();
}

void Parameters_Dialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// A window whose title bar lies above the screen could not be moved back by the user.
void Parameters_Dialog::FormActivate()
{
    const int screenTop = screen()->geometry().top();
    if (frameGeometry().top() < screenTop)
        move(x(), screenTop);
}

void Parameters_Dialog::Set_Lang()
{
    setWindowTitle(Text(90));
    Set_Label_Text(L_SW_Desc, Text(91));
    Btn_OK->setText(Text(92));
    Btn_Cancel->setText(Text(93));
    GB_HardType->setTitle(Text(94));
    GB_MBus->setTitle(Text(95));
    Set_Label_Text(L_MBus_Baud, Text(96));
    Set_Label_Text(L_MBus_Parity, Text(97));
    GB_Ethernet->setTitle(Text(98));
    Set_Label_Text(L_IP_Add, Text(99));
    Set_Label_Text(L_SM_Add, Text(100));
    CB_En_GAT->setText(Text(101));
    Name_Address_Fields({E_IP1, E_IP2, E_IP3, E_IP4}, Text(99));
    Name_Address_Fields({E_SM1, E_SM2, E_SM3, E_SM4}, Text(100));
    Name_Address_Fields({E_GAT1, E_GAT2, E_GAT3, E_GAT4}, Text(101));
    Name_Drop_Down(CB_HardType, Text(94));
    Name_Drop_Down(CB_MBus_Baud, Text(96));
    Name_Drop_Down(CB_MBus_Parity, Text(97));
    // The hints say what a fold button does; the names also which group it folds.
    for (const Group& group : groups) {
        Set_Hint(group.collapse, Text(102));
        Set_Hint(group.expand, Text(103));
        group.collapse->setAccessibleName(Part_Name(group.box->title(), Text(102)));
        group.expand->setAccessibleName(Part_Name(group.box->title(), Text(103)));
    }
    Fill_Hardware_List(CB_HardType);
}
