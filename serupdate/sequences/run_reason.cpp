#include "sequences/run_facts.h"
#include "outputs/result_record.h"

QString Reason_Word(Run_Reason reason)
{
    switch (reason) {
    case Run_Reason::None: return {};
    case Run_Reason::Stopped: return QString::fromLatin1(Cause_Word::Stopped);
    case Run_Reason::PortNotOpen: return QString::fromLatin1(Cause_Word::Port_Not_Open);
    case Run_Reason::PortBusy: return Reason_Port_Busy;
    case Run_Reason::PortLost: return QString::fromLatin1(Cause_Word::Port_Lost);
    case Run_Reason::NoAnswer: return QString::fromLatin1(Cause_Word::No_Answer);
    case Run_Reason::UnreadableIdentity: return QString::fromLatin1(Cause_Word::Identifier_Unreadable);
    case Run_Reason::WrongModel: return QString::fromLatin1(Cause_Word::Wrong_Model);
    case Run_Reason::StoppedAnswering: return QString::fromLatin1(Cause_Word::Stopped_Answering);
    case Run_Reason::ReadBackDiffers: return QString::fromLatin1(Cause_Word::Read_Back_Differs);
    case Run_Reason::FileMissing: return QString::fromLatin1(Cause_Word::File_Missing);
    case Run_Reason::FileRefused: return QString::fromLatin1(Cause_Word::File_Refused);
    case Run_Reason::TransferIncomplete: return QString::fromLatin1(Cause_Word::Transfer_Incomplete);
    }
    return {};
}

QString Reason_Text(const Run_Facts& facts)
{
    switch (facts.Reason) {
    case Run_Reason::None: return {};
    case Run_Reason::Stopped:
        return QStringLiteral("The run was stopped before its end; the device may hold part of an update. Run the update again.");
    case Run_Reason::PortNotOpen:
        return QStringLiteral("The port cannot be opened. Check the port name and that no other program uses it.");
    case Run_Reason::PortBusy:
        return QStringLiteral("The port is in use by another program. Close it, or wait for its run to end, then run again.");
    case Run_Reason::PortLost:
        return QStringLiteral("The port vanished (adapter pulled?). Plug it back and run the update again.");
    case Run_Reason::NoAnswer:
        return QStringLiteral("The device does not answer. Is it in boot mode, the cable plugged, the right port chosen?");
    case Run_Reason::UnreadableIdentity:
        return QStringLiteral("The device's answers are garbled. Check the cable and run the update again.");
    case Run_Reason::WrongModel:
        return QStringLiteral("The device (identifier %1) is of the other model. Choose its hardware type.")
            .arg(facts.Device_Id);
    case Run_Reason::StoppedAnswering:
        return QStringLiteral("The device stopped answering. Check the cable and its power, then run the update again.");
    case Run_Reason::ReadBackDiffers:
        return QStringLiteral("The device does not hold what was written (from address %1 on). Run the update again.")
            .arg(QStringLiteral("0x") + QString::number(facts.Difference_Address, 16).toUpper().rightJustified(6, QLatin1Char('0')));
    case Run_Reason::FileMissing:
        return QStringLiteral("A file to write is missing. Check the firmware folder and the configuration.");
    case Run_Reason::FileRefused:
        return QStringLiteral("A file to write cannot be used (empty, too large or unreadable).");
    case Run_Reason::TransferIncomplete:
        return QStringLiteral("A transfer could not be completed: its file could not be read or written.");
    }
    return {};
}
