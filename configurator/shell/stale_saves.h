#pragma once

// Removing the temporary files that saves cut short by a kill left behind.

struct ProgramValues;

// Removes the temporary files that saves cut short by a kill left beside the files the
// configurator replaces: the settings file in `Workspace_Dir`, and the parameter file and the two
// images of every configuration folder in `Projects_Dir`.
void Remove_Stale_Saves(const ProgramValues& values);
