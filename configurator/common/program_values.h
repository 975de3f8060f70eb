#pragma once

// The values every window of the configurator shares for the whole run, and the text table's entries.

#include <QString>
#include <QStringList>

// The values that every window of the configurator shares for the whole run: workspace folders,
// the active configuration, the user's settings and the text table.
struct ProgramValues {
    QStringList Texts;
    int Texts_Count = 0;

    QString Exe_Dir;        // the program folder, where the updaters are started from
    QString Workspace_Dir;  // the settings file and the four folders below
    QString Master_Dir;
    QString Projects_Dir;
    QString Language_Dir;
    QString Download_Dir;

    QString Project_Name;  // may name a configuration whose folder is missing
    QString Project_Dir;   // empty: no configuration is active
    QString ParGen_Path;

    QString Last_IP;
    QString Language_Name;
    bool Internet_Enabled = false;
    bool Update_Check_Enabled = false;
    QString Last_Port;  // the device path of the last serial update or read-back

    QString Title_Text;
    QString SW_Code_Text;
    QString SW_Desc_Text;
};

// The one set of program-wide values of this process.
ProgramValues& Program_Values();

// Entry `index` of the text table, or an empty text when the table has no such entry.
QString Text(int index);

// A folder, one separator and a name.
QString Join_Path(const QString& folder, const QString& name);
