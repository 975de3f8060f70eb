#pragma once

// The look that every configurator window shares: pale background, Verdana 8 pt, grey labels,
// flat picture buttons.

#include <QString>

class LbButton;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

enum class LabelLook { Grey, Bold_Grey, Software_Code };

// Background colour and font of a window.
void Apply_Window_Look(QWidget* window);

// A dialog of fixed size, centred on the screen, with only the system menu and the close box.
void Make_Fixed_Dialog(QDialog* dialog);

QLabel* Make_Label(QWidget* parent, int left, int top, LabelLook look);

// Sets the text and sizes the label to it, as the toolkit's auto-sized labels do.
void Set_Label_Text(QLabel* label, const QString& text);

// Gives a label its own style sheet in the font of the widget around it: a sheet that sets a font
// property (weight, underline) would leave it in the toolkit's default font.
void Set_Label_Style(QLabel* label, const QString& sheet);

// A picture button's hint (tool tip), shown as typed also where the text looks like markup. The
// text is also the button's name for screen readers, since the button shows no text of its own.
void Set_Hint(QWidget* widget, const QString& text);

// Moves a top-level window so that it stands in the middle of its screen's usable area.
void Centre_On_Screen(QWidget* window);

// The button Enter presses wherever the focus is in its dialog.
void Make_Default_Button(QPushButton* button);

// A dialog's text button. It never acts as the dialog's default button: Enter does only what
// each dialog gives it to do.
LbButton* Make_Dialog_Button(QWidget* parent, int left, int top, int width, int height);
