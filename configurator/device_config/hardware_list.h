#pragma once

// The model list that the parameters dialog and the hardware choice dialog share.

class QComboBox;

// Refills `list` with the three models in hardware type order and selects the first. The model
// names are the same in every language.
void Fill_Hardware_List(QComboBox* list);
