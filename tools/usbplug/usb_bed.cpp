#include "usb_bed.h"

#include <umockdev.h>

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// Without /sys, because the "P:" lines in Description want it so; the functions that return full
// paths put /sys in front.
const std::string Usb_Root = "/devices/pci0000:00/0000:00:14.0/usb1/";

std::string Serial_Port_Path(const Usb_Adapter& adapter)
{
    return "/sys" + Usb_Root + adapter.Bus_Port + "/" + adapter.Bus_Port + ":1.0/" + adapter.Tty;
}

// Must name the same folder as the last "P:" line in Description, or Pull would announce a device
// the bed does not have.
std::string Tty_Path(const Usb_Adapter& adapter)
{
    return "/sys" + Usb_Root + adapter.Bus_Port + "/" + adapter.Bus_Port + ":1.0/" + adapter.Tty + "/tty/" + adapter.Tty;
}

// udev's properties carry blanks as underscores.
std::string Property_Text(std::string text)
{
    for (char& c : text)
        if (c == ' ')
            c = '_';
    return text;
}

// The serial settings of one adapter as its driver keeps them.
struct Serial_Driver {
    UMockdevTestbed* Bed;
    std::string Device;  // the usb-serial device in the bed's /sys
    int Timer;
    serial_struct Info{};
};

void Show_Timer(Serial_Driver& driver)
{
    // A program may give the mode back after the adapter has been pulled: nothing shows it then.
    char* root = umockdev_testbed_get_root_dir(driver.Bed);
    const bool present = std::filesystem::exists(std::string(root) + driver.Device);
    g_free(root);
    const int ms = driver.Info.flags & ASYNC_LOW_LATENCY ? 1 : driver.Timer;
    if (present)
        umockdev_testbed_set_attribute(driver.Bed, driver.Device.c_str(), "latency_timer", std::to_string(ms).c_str());
}

// The serial settings, which a terminal does not have, are the driver's own: its low-latency mode
// sets the adapter's timer to 1 ms, as the FTDI driver does.
gboolean Serve_Serial_Settings(UMockdevIoctlClient* client, Serial_Driver& driver, bool set)
{
    GError* problem = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0,
                                                          sizeof(serial_struct), &problem);
    if (!data) {
        g_clear_error(&problem);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    auto* info = reinterpret_cast<serial_struct*>(data->data);
    if (set) {
        driver.Info.flags = info->flags;
        Show_Timer(driver);
    } else {
        *info = driver.Info;
    }
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(data);
    return TRUE;
}

// umockdev answers a program's requests on a node of the bed itself, and knows little of
// terminals; each request is made on the terminal instead, and its answer (result, error and
// data) goes back to the program.
gboolean Pass_Request_On(UMockdevIoctlBase* requests, UMockdevIoctlClient* client, gpointer)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    // The driver lives as long as its requests object, which a request being served holds on to.
    auto* driver = static_cast<Serial_Driver*>(g_object_get_data(G_OBJECT(requests), "driver"));
    if (request == TIOCGSERIAL || request == TIOCSSERIAL)
        return Serve_Serial_Settings(client, *driver, request == TIOCSSERIAL);
    int error = 0;
    const int result = umockdev_ioctl_client_execute(client, &error, nullptr);
    umockdev_ioctl_client_complete(client, result, error);
    return TRUE;
}

}  // namespace

Usb_Bed::Usb_Bed()
{
    // Checked before the testbed is made, so a throw leaves nothing to release; the destructor
    // does not run in that case.
    if (!Preloaded())
        throw std::runtime_error("simulated USB adapters need the program to run under umockdev-wrapper");
    Bed = umockdev_testbed_new();
}

Usb_Bed::~Usb_Bed()
{
    // Handlers are detached while the bed still exists, so the bed's own reference goes last.
    for (const auto& [node, requests] : Terminal_Requests) {
        umockdev_testbed_detach_ioctl(Bed, node.c_str(), nullptr);
        g_object_unref(requests);
    }

    g_object_unref(Bed);
}

bool Usb_Bed::Preloaded()
{
    // umockdev_in_mock_environment() says false under the wrapper too, so the preload is asked for by name.
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload");
}

void Usb_Bed::Add(const std::string& description)
{
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(Bed, description.c_str(), &error)) {
        // Copied here because the message is freed with the error before the throw.
        std::string reason = error ? error->message : "unknown reason";
        if (error)
            g_error_free(error);
        throw std::runtime_error("umockdev refused a device: " + reason);
    }
}

std::string Usb_Bed::Usb_Device_Path(const std::string& busPort)
{
    return "/sys" + Usb_Root + busPort;
}

std::string Usb_Bed::Description(const Usb_Adapter& a)
{
    const std::string usb = Usb_Root + a.Bus_Port;
    const std::string serialPort = usb + "/" + a.Bus_Port + ":1.0/" + a.Tty;
    std::string text = "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=0403\nA: idProduct=6001\n"
                       "A: serial=" + a.Serial + "\nA: manufacturer=" + a.Maker + "\nA: product=" + a.Product + "\n\n"
                       "P: " + usb + "/" + a.Bus_Port + ":1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
                       "L: driver=../../../../../../bus/usb/drivers/ftdi_sio\n\n"
                       "P: " + serialPort + "\nE: SUBSYSTEM=usb-serial\n"
                       "L: driver=../../../../../../../bus/usb-serial/drivers/ftdi_sio\n"
                       "A: latency_timer=" + std::to_string(a.Latency_Timer) + "\n\n"
                       "P: " + serialPort + "/tty/" + a.Tty + "\nL: device=../../../" + a.Tty + "\n";
    const std::string minor = a.Tty.substr(a.Tty.find_last_not_of("0123456789") + 1);
    text += "A: dev=188:" + minor + "\nE: MAJOR=188\nE: MINOR=" + minor + "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + a.Tty + "\n"
            "E: ID_VENDOR=" + Property_Text(a.Maker) + "\nE: ID_MODEL=" + Property_Text(a.Product) + "\nE: ID_SERIAL_SHORT=" + a.Serial + "\n"
            "E: ID_VENDOR_FROM_DATABASE=Future Technology Devices International, Ltd\n"
            "E: ID_MODEL_FROM_DATABASE=FT232 Serial (UART) IC\nE: ID_USB_DRIVER=ftdi_sio\n";
    return text;
}

void Usb_Bed::Plug(const Usb_Adapter& adapter, const std::string& terminal)
{
    if (terminal.empty()) {
        Add(Description(adapter));
        return;
    }
    const std::string node = "/dev/" + adapter.Tty;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(Node_In_Bed(adapter)).parent_path(), error);
    std::filesystem::create_symlink(terminal, Node_In_Bed(adapter), error);
    if (error)
        throw std::runtime_error("no node " + node + ": " + error.message());
    auto* driver = new Serial_Driver{Bed, Serial_Port_Path(adapter), adapter.Latency_Timer};
    driver->Info.type = PORT_16550A;
    driver->Info.baud_base = 3000000;
    UMockdevIoctlBase* requests = umockdev_ioctl_base_new();
    g_object_set_data_full(G_OBJECT(requests), "driver", driver, [](gpointer d) { delete static_cast<Serial_Driver*>(d); });
    g_signal_connect(requests, "handle-ioctl", G_CALLBACK(Pass_Request_On), nullptr);
    GError* refused = nullptr;
    if (!umockdev_testbed_attach_ioctl(Bed, node.c_str(), requests, &refused)) {
        const std::string reason = refused ? refused->message : "unknown reason";
        g_clear_error(&refused);
        g_object_unref(requests);
        std::filesystem::remove(Node_In_Bed(adapter), error);
        throw std::runtime_error("no terminal requests on " + node + ": " + reason);
    }
    Terminal_Requests[node] = requests;
    Add(Description(adapter));
}

std::string Usb_Bed::Node_In_Bed(const Usb_Adapter& adapter) const
{
    // The string is ours to free. File operations here use this real path under the bed's root,
    // while umockdev is given the plain /dev name.
    char* root = umockdev_testbed_get_root_dir(Bed);
    const std::string node = std::string(root) + "/dev/" + adapter.Tty;
    g_free(root);
    return node;
}

void Usb_Bed::Pull(const Usb_Adapter& adapter)
{
    // Announced while the tty is still in the bed; the next call removes it along with the USB
    // device above it.
    umockdev_testbed_uevent(Bed, Tty_Path(adapter).c_str(), "remove");
    umockdev_testbed_remove_device(Bed, Usb_Device_Path(adapter.Bus_Port).c_str());
    // Has to follow the removal, since the links dangle only once their targets are gone.
    Remove_Dangling_Links();
    const std::string node = "/dev/" + adapter.Tty;
    if (auto requests = Terminal_Requests.find(node); requests != Terminal_Requests.end()) {
        umockdev_testbed_detach_ioctl(Bed, node.c_str(), nullptr);
        g_object_unref(requests->second);
        Terminal_Requests.erase(requests);
    }

    // umockdev keeps its note of the node's device number, which would stop the adapter from
    // being plugged in again, and our node, through which a program would still reach the line.
    std::error_code error;
    const std::filesystem::path inBed = Node_In_Bed(adapter);
    // A file that is not there is no error for remove, so this also suits an adapter plugged
    // without a terminal.
    std::filesystem::remove(inBed.parent_path() / ".node" / adapter.Tty, error);
    std::filesystem::remove(inBed, error);
}

std::string Usb_Bed::Latency_Timer_File(const Usb_Adapter& adapter) const
{
    char* root = umockdev_testbed_get_root_dir(Bed);
    const std::string file = std::string(root) + Serial_Port_Path(adapter) + "/latency_timer";
    g_free(root);
    return file;
}

// umockdev leaves the class and bus links to a removed device's children, which would stop a
// device of the same name from being added again.
void Usb_Bed::Remove_Dangling_Links()
{
    namespace fs = std::filesystem;
    char* sys = umockdev_testbed_get_sys_dir(Bed);
    const fs::path root = sys;
    g_free(sys);
    for (const char* folder : {"class", "bus"}) {
        std::error_code error;
        // A folder that cannot be opened sets the error and ends this loop only; the other folder
        // still gets its turn.
        for (auto it = fs::recursive_directory_iterator(root / folder, error); !error && it != fs::end(it); it.increment(error)) {
            const fs::path entry = it->path();
            // symlink_status looks at the link itself and exists follows it, so together they pick
            // out links whose target is gone.
            if (fs::is_symlink(it->symlink_status()) && !fs::exists(entry, error)) {
                it.disable_recursion_pending();
                fs::remove(entry, error);
            }
        }
    }
}
