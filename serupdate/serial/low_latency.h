#pragma once

// The low-latency mode of a USB serial adapter, asked for while a port is open.

#include <string>

#include <linux/serial.h>

// A USB serial adapter holds short answers until its latency timer runs out (16 ms on the most
// common ones), which a request-and-answer protocol pays on every exchange. The Linux driver turns
// its low-latency mode (a serial-info flag any user may set) into a 1 ms timer. This asks for it
// when a port opens and gives the earlier mode back when it closes; a driver that refuses (a
// pseudo-terminal, a built-in UART) leaves the port as it is.
class Low_Latency {
public:
    // On the open terminal `handle` of `device`; never fails.
    void Ask(int handle, const std::string& device);
    // Gives the driver back the mode it had before Ask changed it.
    void Restore(int handle);
    // What was asked and what the adapter now does, in a line for the trace; empty before Ask.
    const std::string& Note() const { return Said; }

private:
    serial_struct Earlier{};
    bool Changed = false;
    std::string Said;
};

// The latency timer the system shows for the port open on `handle` as `device`, in milliseconds;
// -1 where it shows none (no USB adapter of that kind). `device` may be a link to the port, as
// /dev/serial/by-id/ names are.
int Adapter_Latency_Timer(int handle, const std::string& device);
