#include "widgets/window_look.h"

#include "widgets/lb_button.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>

namespace {
const QColor Window_Colour(0xF8, 0xF7, 0xED);
}

void Apply_Window_Look(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(QFont(QStringLiteral("Verdana"), 8));
}

void Make_Fixed_Dialog(QDialog* dialog)
{
    Apply_Window_Look(dialog);
    // This replaces the window's whole set of flags and hides a window already shown, so it
    // belongs before show().
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

QLabel* Make_Label(QWidget* parent, int left, int top, LabelLook look)
{
    auto* label = new QLabel(parent);
    // Texts from language files and configuration names are shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    switch (look) {
    case LabelLook::Grey:
        label->setStyleSheet(QStringLiteral("color: #808080;"));
        break;
    case LabelLook::Bold_Grey:
        label->setStyleSheet(QStringLiteral("color: #808080; font-weight: bold;"));
        break;
    case LabelLook::Software_Code:
        label->setStyleSheet(QStringLiteral("color: #808080;"));
        label->setFont(QFont(QStringLiteral("Verdana"), 24));
        break;
    }
    label->move(left, top);
    return label;
}

void Set_Label_Text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

void Set_Label_Style(QLabel* label, const QString& sheet)
{
    label->setStyleSheet(sheet);
    label->setFont(label->parentWidget()->font());
}

void Set_Hint(QWidget* widget, const QString& text)
{
    // A tool tip renders text that looks like markup, so such text is escaped first.
    widget->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
    widget->setAccessibleName(text);
}

void Centre_On_Screen(QWidget* window)
{
    const QRect screen = window->screen()->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    // The area's own origin counts, since a panel or a second screen shifts it: with x 1920, width
    // 1280 and a frame 400 wide, the left edge lands at 1920 + 440 = 2360.
    window->move(screen.x() + (screen.width() - frame.width()) / 2, screen.y() + (screen.height() - frame.height()) / 2);
}

LbButton* Make_Dialog_Button(QWidget* parent, int left, int top, int width, int height)
{
    auto* button = new LbButton(parent);
    button->setGeometry(left, top, width, height);
    // Push buttons in a dialog start out as auto-default, and Enter could then press one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void Make_Default_Button(QPushButton* button)
{
    button->setAutoDefault(true);
    button->setDefault(true);
}
