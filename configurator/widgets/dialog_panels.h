#pragma once

// The panels that frame both configuration dialogs; each dialog places them.

#include <QSize>

class LbButton;
class QDialog;
class QLabel;
class QWidget;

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

// Gives a dialog its fixed `client` size and lays both panels across it, OK and Cancel at the
// given lefts in the button panel. Cancel closes the dialog with the result Cancel.
void Place_Fixed_Panels(QDialog* dialog, const TitlePanel& title, const ButtonPanel& buttons, int okLeft,
                        int cancelLeft, QSize client);

// A dialog the user may resize and maximise, with the window look of the others.
void Make_Sizable_Dialog(QDialog* dialog);

// Lays both panels across a sizable dialog at its present size, `content` between them from
// `contentTop` down with 16 of margin at the sides, Cancel at the right end and OK `okGap` to the
// left of it. Called again on each resize.
void Place_Sizable_Panels(QDialog* dialog, const TitlePanel& title, const ButtonPanel& buttons, QWidget* content,
                          int contentTop, int okGap);

inline constexpr int Title_Panel_Height = 69;
inline constexpr int Button_Panel_Height = 40;
inline constexpr int Panel_Button_Width = 110;
