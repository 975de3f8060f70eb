#pragma once

class LbButton;
class QLabel;
class QWidget;

// The panels that frame both configuration dialogs; each dialog places them.

// Across the top, 69 high: the software code and the dialog's description.
struct TitlePanel {
    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};
TitlePanel Make_Title_Panel(QWidget* dialog);

// Across the bottom, 40 high: OK and Cancel, 110 by 28 each, 6 below the panel's top.
struct ButtonPanel {
    QWidget* P_Button;
    LbButton* Btn_OK;
    LbButton* Btn_Cancel;
};
ButtonPanel Make_Button_Panel(QWidget* dialog);

inline constexpr int Title_Panel_Height = 69;
inline constexpr int Button_Panel_Height = 40;
inline constexpr int Panel_Button_Width = 110;
