#pragma once

// On Linux the toolkit gives a drop-down list its current value as its name, whatever name the
// list was given, so that a screen reader says "RP-M" where it should say "Hardware Type". This
// puts an interface of our own in its place for every list without free text: named as the list
// was named, its value its current entry, its open list its child, opened and closed by its action.
// Lists whose interface was asked for before keep the toolkit's.
void Use_Named_List_Interfaces();
