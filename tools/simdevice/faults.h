#pragma once

// The simulated device's faults, by name.

#include <map>
#include <random>
#include <string>
#include <vector>

// Faults injected into the device's answers on demand. Each armed fault affects the next COUNT
// answers it applies to (default 1), after leaving SKIP of them untouched (default 0); ARG is its
// size or time where it has one. Answers that are not sent at all (lose, silent, a strict device
// that ignores the request) are not counted.
//   lose            the answer is not sent (the request is carried out); COUNT in a row: a burst
//   corrupt         one digit of a data reply changes (checksum fails); "O.K." of an ack is spoilt
//   corrupt-write   the next write stores one byte changed but is acknowledged as good
//   late    ARG ms  the answer comes ARG ms later than usual (default 600); the device is busy
//                   meanwhile, so requests that arrive wait for their turn
//   split   ARG ms  the answer comes in two halves ARG ms apart (default 50)
//   lower           a data reply in lower-case hex
//   trailer         CR LF after the answer
//   short   ARG     the answer loses its last ARG bytes (default 2)
//   garbage ARG     the answer is replaced by ARG bytes of non-hex text (default 20)
//   endless         after the answer the device keeps on sending filler until the next request
//   twice   ARG ms  the answer comes again ARG ms after its end (default 20); the device is busy
//                   until the second copy has left
// These apply to requests instead of answers (COUNT and SKIP count the requests that reach the
// device):
//   reset   ARG ms  the device resets: the request is not carried out, the answer on the line stops
//                   where it is, queued ones are dropped, and ARG ms later (default 100) the banner
//                   is sent; nothing that arrives before the banner has left is taken
//   quiet   ARG ms  the request is lost, and once the answers still owed have left the device takes
//                   no request and sends nothing for ARG ms (default 3000), then answers again
// Apart from these, a rate of lost answers can be set, for the figures of a noisy line.
class Fault_Set {
public:
    bool Arm(const std::string& name, int count, int arg, int skip = 0);
    void Clear() { Armed.clear(); }
    bool Silent = false;  // the device answers nothing at all
    // Loses each answer with this chance (in parts per ten thousand), drawn from its own seed.
    void LoseAtRandom(int perTenThousand, unsigned seed);

    // Takes one armed corrupt-write fault, if any.
    bool TakeCorruptWrite() { return Take("corrupt-write"); }
    // Takes one armed reset or quiet fault for a request: its ARG, or -1 when none applies.
    int TakeReset() { return TakeArg("reset", -1); }
    int TakeQuiet() { return TakeArg("quiet", -1); }
    static int DefaultResetMs();

    struct Piece {
        std::string Bytes;
        int GapBeforeMs = 0;  // quiet time on the line before this piece
    };
    struct Plan {
        std::vector<Piece> Pieces;  // empty: nothing is sent
        bool Endless = false;
        int TwiceAfterMs = -1;      // the pieces are sent again this long after their end
    };
    // Shapes one answer for the line, using up the faults it takes.
    Plan Shape(std::string answer, bool isData);

private:
    struct Armed_Fault {
        int Count;
        int Arg;
        int Skip;
    };
    bool Take(const std::string& name);
    int TakeArg(const std::string& name, int fallback);

    std::map<std::string, Armed_Fault> Armed;
    int LossRate = 0;
    std::mt19937 Random;
};
