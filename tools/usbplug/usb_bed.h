#pragma once

// USB serial adapters simulated with umockdev, for tests, screenshots and the demo. Inside a
// program started under umockdev-wrapper, udev then reads the bed in place of /sys, the bed's
// announcements reach udev's monitors as the kernel's would, and programs started from there see
// the same bed. An adapter's node /dev/ttyUSBn leads to a pseudo-terminal (the simulated
// device's), and the terminal requests a program makes on it reach that terminal, which answers
// them as a USB adapter's driver does: the serial settings too, which a pseudo-terminal lacks, with
// the driver's low-latency mode, which sets the adapter's latency timer (its latency_timer in the
// bed's /sys) to 1 ms while it is on.

#include <map>
#include <string>

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;

// One adapter as udev knows it once its rules have run: the device's own strings in its
// attributes, the hardware database's names and its serial number in the tty's properties.
struct Usb_Adapter {
    std::string Bus_Port = "1-2";   // where it is plugged, such as "1-2"
    std::string Tty = "ttyUSB0";  // its number is the minor of the device number, as usbserial gives it
    std::string Serial = "A50285BI";
    std::string Product = "FT232R USB UART";
    std::string Maker = "FTDI";
    int Latency_Timer = 16;  // ms, as the driver sets the chip when it is not in low-latency mode
};

class Usb_Bed {
public:
    Usb_Bed();  // throws std::runtime_error unless the program runs under umockdev-wrapper
    ~Usb_Bed();
    Usb_Bed(const Usb_Bed&) = delete;
    Usb_Bed& operator=(const Usb_Bed&) = delete;

    // Whether this program runs under umockdev-wrapper, without which a bed is not seen.
    static bool Preloaded();

    // Adds devices written in umockdev's description format; throws std::runtime_error.
    void Add(const std::string& description);
    // Plugs an adapter. With a terminal (a /dev/pts path at whose other end the device listens),
    // its node /dev/<tty> leads there; without, udev knows the adapter but no program can open it.
    // Throws std::runtime_error.
    void Plug(const Usb_Adapter& adapter, const std::string& terminal = {});
    // As the kernel does when an adapter goes: the tty's announcement, then its whole tree is gone.
    void Pull(const Usb_Adapter& adapter);

    static std::string Description(const Usb_Adapter& adapter);
    // The folder of the USB device in the bed's /sys, such as /sys/devices/.../usb1/1-2.
    static std::string Usb_Device_Path(const std::string& busPort);
    // The file in the bed that shows the adapter's latency timer, for the simulated adapter to
    // follow (simdevice's "adapter ftdi MS FILE").
    std::string Latency_Timer_File(const Usb_Adapter& adapter) const;

private:
    void Remove_Dangling_Links();
    std::string Node_In_Bed(const Usb_Adapter& adapter) const;

    _UMockdevTestbed* Bed = nullptr;
    std::map<std::string, _UMockdevIoctlBase*> Terminal_Requests;  // by node, while plugged in
};
