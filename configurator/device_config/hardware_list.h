#pragma once

// The list of the three models, in hardware type order.

class QComboBox;

// Refills `list` with the three models in hardware type order and selects the first. The model
// names are the same in every language.
void Fill_Hardware_List(QComboBox* list);
