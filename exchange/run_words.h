#pragma once

// The fixed English words with which serupdate's records and progress lines end a run: its verdict
// and, for a run that is not OK, its cause. The configurator's history keeps them as they are.

namespace Verdict_Word {
inline constexpr char Ok[] = "OK";  // every phase that ran ended "OK"
inline constexpr char Failed[] = "FAILED";
inline constexpr char Interrupted[] = "INTERRUPTED";  // closed or told to end before its end
}  // namespace Verdict_Word

namespace Cause_Word {
inline constexpr char Not_Finished[] = "not finished";  // begun, no end recorded: the updater died
inline constexpr char Port_Busy[] = "port busy";        // another program held the port
inline constexpr char Port_Not_Open[] = "port not open";
inline constexpr char Port_Lost[] = "port lost";
inline constexpr char No_Answer[] = "no answer";
inline constexpr char Identifier_Unreadable[] = "identifier unreadable";
inline constexpr char Wrong_Model[] = "wrong model";
inline constexpr char Stopped_Answering[] = "device stopped answering";
inline constexpr char Read_Back_Differs[] = "read-back differs";
inline constexpr char File_Missing[] = "file missing";
inline constexpr char File_Refused[] = "file refused";
inline constexpr char Transfer_Incomplete[] = "transfer incomplete";
inline constexpr char Stopped[] = "stopped";
}  // namespace Cause_Word
