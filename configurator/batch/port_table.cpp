#include "batch/port_table.h"

#include "batch/batch_texts.h"
#include "batch/port_run.h"
#include "common/program_values.h"
#include "common/shown_words.h"
#include "common/visible_text.h"
#include "history/history_model.h"
#include "history/history_texts.h"
#include "update_dialogs/port_identity.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {
// "Configuration, Read" and the like, in the texts of the serial update's operations.
QString Phase_Text(const Port_Run& run)
{
    if (run.Phase().isEmpty())
        return {};
    const int phase = run.Phase() == QLatin1String("firmware") ? 82 : 84;
    const int action = run.Action() == QLatin1String("read") ? Text_Batch_Read : Text_Batch_Write;
    return Text(phase) + QStringLiteral(", ") + Text(action);
}

// Draws a progress cell as a bar, from the percentage in its data; a cell without one stays empty.
class Progress_Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant percent = index.data(Qt::UserRole);
        if (!percent.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent.toInt();
        bar.text = QString::number(bar.progress) + QStringLiteral(" %");
        bar.textVisible = true;
        bar.state = option.state | QStyle::State_Horizontal;
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};
}  // namespace

QTableWidget* Make_Port_Table(QWidget* parent)
{
    auto* table = new QTableWidget(0, Column_Count, parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab goes on to the buttons; the arrow keys move between the ports, Space ticks one.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    // Each column as wide as its texts; the adapter's takes what is left, and cut, keeps both its
    // ends: the product and the serial number.
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Col_Adapter, QHeaderView::Stretch);
    header->setSectionResizeMode(Col_Progress, QHeaderView::Fixed);
    table->setTextElideMode(Qt::ElideMiddle);
    table->setItemDelegateForColumn(Col_Progress, new Progress_Delegate(table));
    table->setColumnWidth(Col_Progress, 90);
    return table;
}

void Caption_Port_Table(QTableWidget* table)
{
    table->setHorizontalHeaderLabels({Text(Text_History_Port), Text(Text_Batch_Adapter), Text(Text_Batch_Device),
                                      Text(Text_Batch_Phase), Text(Text_Batch_Progress), Text(Text_Batch_Init),
                                      Text(82), Text(84), Text(Text_History_Result)});
    table->setAccessibleName(Text(Text_Batch_Ports));
}

void Add_Port_Row(QTableWidget* table)
{
    const int added = table->rowCount();
    table->insertRow(added);
    for (int col = 0; col < Column_Count; ++col)
        table->setItem(added, col, new QTableWidgetItem);
    table->item(added, Col_Port)->setCheckState(Qt::Unchecked);
}

void Show_Port_Row(QTableWidget* table, int row, const QString& devicePath, const Serial_Port& port, const Port_Run& run)
{
    QTableWidgetItem* name = table->item(row, Col_Port);
    name->setText(Visible_Text(port.Name));
    name->setData(Qt::UserRole, devicePath);
    name->setToolTip(Port_Label(port, May_Open_Port, -1));
    // A port pulled out stays listed with its last run, but cannot be ticked until it is back.
    const Qt::ItemFlags flags = run.Present() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemFlags();
    for (int col = 0; col < Column_Count; ++col)
        table->item(row, col)->setFlags(col == Col_Port ? flags : flags & Qt::ItemIsEnabled);
    QString identity = Port_Identity(port, Shown_Field_Length);
    if (!May_Open_Port(devicePath))
        identity += Text(Text_Port_No_Access);
    table->item(row, Col_Adapter)->setText(identity);
    table->item(row, Col_Device)->setText(Visible_Text(run.Device_Id()));
    table->item(row, Col_Phase)->setText(Phase_Text(run));
    QTableWidgetItem* progress = table->item(row, Col_Progress);
    progress->setData(Qt::UserRole, run.Percent() < 0 ? QVariant() : QVariant(run.Percent()));
    progress->setData(Qt::AccessibleTextRole, run.Percent() < 0 ? Text(Text_Batch_Progress)
                                                                : QStringLiteral("%1 %2 %").arg(Text(Text_Batch_Progress)).arg(run.Percent()));
    table->item(row, Col_Init)->setText(Visible_Text(Shown_Status_Word(run.Init())));
    table->item(row, Col_Firmware)->setText(Visible_Text(Shown_Status_Word(run.Firmware())));
    table->item(row, Col_Project)->setText(Visible_Text(Shown_Status_Word(run.Project())));
    QTableWidgetItem* result = table->item(row, Col_Result);
    result->setText(Visible_Text(Shown_Verdict(run.Verdict())));
    result->setForeground(Verdict_Colour(run.Verdict()));
    // What happened and what to do, where the cell has no room for it.
    const QString why = run.Note().isEmpty() ? QString() : Shown_Note(run.Note());
    result->setToolTip(why);
    result->setData(Qt::AccessibleDescriptionRole, why);
    QFont font = result->font();
    font.setBold(!run.Verdict().isEmpty());
    result->setFont(font);
    if (run.Running())
        for (int col = 0; col < Column_Count; ++col)
            table->item(row, col)->setBackground(QBrush());
}
