#pragma once

// What the kernel accounts of a process that a benchmark prints: its processor time and its peak
// memory.

#include <sys/resource.h>

inline double Seconds_Of(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User and system time.
inline double Processor_Seconds(const rusage& usage)
{
    return Seconds_Of(usage.ru_utime) + Seconds_Of(usage.ru_stime);
}

// Of this process (RUSAGE_SELF) or of its ended and waited-for children (RUSAGE_CHILDREN) so far.
inline double Processor_Seconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return Processor_Seconds(usage);
}

// The peak resident set in MB; the kernel counts it in KiB.
inline double Peak_MB(const rusage& usage)
{
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
