#pragma once

// The batch window's table of ports: its columns, a progress cell drawn as a bar, and a row
// filled from what the port list says of a port and what the run on it has told.

#include "update_dialogs/serial_ports.h"

class Port_Run;
class QTableWidget;
class QWidget;

enum Port_Column { Col_Port, Col_Adapter, Col_Device, Col_Phase, Col_Progress, Col_Init, Col_Firmware, Col_Project,
                   Col_Result, Column_Count };

QTableWidget* Make_Port_Table(QWidget* parent);
// The column headers and the table's name in the language chosen now.
void Caption_Port_Table(QTableWidget* table);
// A row of empty cells at the end, its port not ticked.
void Add_Port_Row(QTableWidget* table);
void Show_Port_Row(QTableWidget* table, int row, const QString& devicePath, const Serial_Port& port, const Port_Run& run);
