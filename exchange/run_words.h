#pragma once

// The fixed English words with which serupdate's records and progress lines end a run: its verdict
// and, for a run that is not OK, its cause. The configurator's history keeps them as they are.

namespace Verdict_Word {
inline constexpr char Ok[] = "OK";  // every phase that ran ended "OK"
inline constexpr char Failed[] = "FAILED";
inline constexpr char Interrupted[] = "INTERRUPTED";  // closed or told to end before its end
}  // namespace Verdict_Word

namespace Cause_Word {
// Before the run: the record put in place by serupdate-batch, and a port another program holds.
inline constexpr char Not_Finished[] = "not finished";  // begun, no end recorded: the updater died
inline constexpr char Port_Busy[] = "port busy";
// The port.
inline constexpr char Port_Not_Open[] = "port not open";
inline constexpr char Port_Lost[] = "port lost";  // its device went away (an adapter pulled)
// The device.
inline constexpr char No_Answer[] = "no answer";  // never answered the identifier read
inline constexpr char Identifier_Unreadable[] = "identifier unreadable";
inline constexpr char Wrong_Model[] = "wrong model";
inline constexpr char Stopped_Answering[] = "device stopped answering";  // silent for the bound
inline constexpr char Read_Back_Differs[] = "read-back differs";
// The files.
inline constexpr char File_Missing[] = "file missing";
inline constexpr char File_Refused[] = "file refused";
inline constexpr char Transfer_Incomplete[] = "transfer incomplete";
// The window closed or the program told to end.
inline constexpr char Stopped[] = "stopped";
}  // namespace Cause_Word
