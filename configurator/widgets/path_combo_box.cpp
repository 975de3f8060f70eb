#include "widgets/path_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

PathComboBox::PathComboBox(QWidget* parent) : QComboBox(parent)
{
    // An entry's own hint, where it has one, says more than its text.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        const QString hint = currentData(Qt::ToolTipRole).toString();
        setToolTip(hint.isEmpty() ? currentText() : hint);
    });
}

int PathComboBox::Text_Room() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the text one pixel in from either side of the edit field.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

QString PathComboBox::Shown_Text() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, Text_Room());
}

int PathComboBox::Open_List_Width() const
{
    const QAbstractItemView* list = view();
    return list->sizeHintForColumn(0) + 2 * list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void PathComboBox::showPopup()
{
    // Sized at each opening, so that it follows the entries as they are at that moment.
    view()->setMinimumWidth(Open_List_Width());
    QComboBox::showPopup();
}

void PathComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = Shown_Text();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
