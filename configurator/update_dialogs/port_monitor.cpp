#include "update_dialogs/port_monitor.h"

#include "update_dialogs/udev_handles.h"

#include <QSocketNotifier>

struct Port_Monitor::Listener {
    Udev Context;
    Udev_Monitor Monitor;
    std::unique_ptr<QSocketNotifier> Notifier;
};

Port_Monitor::Port_Monitor(QObject* parent) : QObject(parent) {}

Port_Monitor::~Port_Monitor() = default;

bool Port_Monitor::Start()
{
    if (Listening)
        return true;
    auto listener = std::make_unique<Listener>();
    listener->Context.reset(udev_new());
    if (!listener->Context)
        return false;
    // udev's own announcements, not the kernel's: those come before udev has run its rules, and
    // what the rules find out about the device would not be there yet.
    listener->Monitor.reset(udev_monitor_new_from_netlink(listener->Context.get(), "udev"));
    udev_monitor* monitor = listener->Monitor.get();
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0)
        return false;
    listener->Notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor), QSocketNotifier::Read);
    connect(listener->Notifier.get(), &QSocketNotifier::activated, this, &Port_Monitor::Receive);
    Listening = std::move(listener);
    return true;
}

void Port_Monitor::Stop()
{
    Listening.reset();
}

void Port_Monitor::Receive()
{
    // One announcement a call: the notifier calls again while more are waiting, and a further
    // read could wait on a socket that is not set to return at once.
    const Udev_Device device(udev_monitor_receive_device(Listening->Monitor.get()));
    if (device)
        emit Ports_Changed();
}
