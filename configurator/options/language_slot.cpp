#include "options/language_slot.h"

#include "widgets/window_look.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

Language_Slot::Language_Slot(QWidget* parent, QPoint flagAt, QPoint nameAt, int flagSize) : QAbstractButton(parent)
{
    const QPoint corner(std::min(flagAt.x(), nameAt.x()), std::min(flagAt.y(), nameAt.y()));
    move(corner);
    Flag = new QLabel(this);
    Flag->setGeometry(QRect(flagAt - corner, QSize(flagSize, flagSize)));
    Flag->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QPoint name = nameAt - corner;
    Name = Make_Label(this, name.x(), name.y(), LabelLook::Grey);
    // The button takes every click on its flag and its name.
    for (QLabel* part : {Flag, Name})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    Fit();
}

void Language_Slot::Show_Language(const QString& language, const std::optional<QPixmap>& flag)
{
    Set_Label_Text(Name, language);
    Name->show();
    Flag->setPixmap(flag.value_or(QPixmap()));
    Flag->setVisible(flag.has_value());
    Language = language;
    setAccessibleName(language);
    Flag->setAccessibleName(language);
    Fit();
    show();
}

void Language_Slot::Show_Empty()
{
    Flag->hide();
    Name->hide();
    hide();
    Language.clear();
    setAccessibleName(Empty_Name);
}

void Language_Slot::Set_Empty_Name(const QString& name)
{
    Empty_Name = name;
    if (Language.isEmpty())
        setAccessibleName(name);
}

void Language_Slot::Fit()
{
    // Room around the name for the focus mark.
    const QRect spanned = Flag->geometry().united(Name->geometry());
    resize(spanned.right() + 3, spanned.bottom() + 2);
}

void Language_Slot::paintEvent(QPaintEvent*)
{
    // Flag and name draw themselves; the button adds only the mark of the keyboard focus.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = Name->geometry().adjusted(-2, -1, 2, 1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void Language_Slot::keyPressEvent(QKeyEvent* event)
{
    // Enter chooses the language, as Space does, and never reaches the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
