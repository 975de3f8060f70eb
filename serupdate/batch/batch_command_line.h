#pragma once

// serupdate-batch's command line: what it is asked to do, and its usage.

#include <QMap>
#include <QString>
#include <QStringList>

// What serupdate-batch is asked to do: one serupdate per port, all with the same seven words after
// the port, except the configuration image, which a port may have of its own.
struct Batch_Plan {
    QString Records_Folder = QStringLiteral(".");
    QStringList Ports;           // in the order given
    QStringList Words;           // FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ PROJECT_FILE HARDWARE_TYPE
    QMap<QString, QString> Images;  // port -> its own PROJECT_FILE

    // The eight parameters of the port's serupdate.
    QStringList Parameters(const QString& port) const;
    // Where the port's result record goes: its device path without "/dev/", "/" read as "_".
    QString Record_Path(const QString& port) const;
};

struct Batch_Command {
    Batch_Plan Plan;
    bool Help = false;
    QString Problem;  // why the command line cannot be run; empty when it can
};

// Reads the arguments after the program name:
//   [--records DIR] [--image PORT=FILE]... PORT... -- FW|NO FR|NO PW|NO PR|NO FOLDER/ FILE TYPE
// Each port's parameters are checked as serupdate checks them, and so is what they ask for: a run
// with nothing to write is refused, and the read-only NO NO NO PR only when every port has an
// image of its own (two devices read into one file would leave one of them).
Batch_Command Parse_Batch_Command(const QStringList& arguments);

QString Batch_Usage_Text();
