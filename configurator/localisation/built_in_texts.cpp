#include "localisation/built_in_texts.h"

#include <array>

namespace {

// English texts of the windows, by index. Blanks at either end are part of the texts.
constexpr auto Texts_In_English = std::to_array<const char*>({
    /*   0 */ "Begin",
    /*   1 */ "Step 1",
    /*   2 */ "Step 2",
    /*   3 */ "Step 3",
    /*   4 */ "Step 4",
    /*   5 */ "Step 5",
    /*   6 */ "Step 6",
    /*   7 */ "Step 7",
    /*   8 */ "Step 8",
    /*   9 */ "None Configuration Opened ",
    /*  10 */ "Use Step1 to open or create new configuration",
    /*  11 */ "Opened Configuration of the Converter : ",
    /*  12 */ "Information",
    /*  13 */ "Options",
    /*  14 */ "Close Configurator",
    /*  15 */ "New Configuration",
    /*  16 */ "Open Configuration",
    /*  17 */ "Update Device",
    /*  18 */ "Error! Project not Valid",
    /*  19 */ "New Version Available. Click Here for more Details",
    /*  20 */ "Set Communication",
    /*  21 */ "Download Conf.",
    /*  22 */ "Define COB",
    /*  23 */ "Transmit COB",
    /*  24 */ "Define COB",
    /*  25 */ "Create New Configuration",
    /*  26 */ "Create New Configuration",
    /*  27 */ "Name of the new Configuration",
    /*  28 */ "OK",
    /*  29 */ "Cancel",
    /*  30 */ "Error! Name project is not valid",
    /*  31 */ "Error! Name project is not valid because directory already exists",
    /*  32 */ "Error! Name Project is not valid",
    /*  33 */ "Open Configuration",
    /*  34 */ "Open an Existing Configuration",
    /*  35 */ "List of Avaliable Configurations",
    /*  36 */ "OK",
    /*  37 */ "Cancel",
    /*  38 */ "Software Options",
    /*  39 */ "Software Options",
    /*  40 */ "Language",
    /*  41 */ "Connection Options",
    /*  42 */ "Selected Language : ",
    /*  43 */ "Page ",
    /*  44 */ " / ",
    /*  45 */ "Previous",
    /*  46 */ "Next",
    /*  47 */ "Enable Internet Connection",
    /*  48 */ "Check Software Update at Start of Program",
    /*  49 */ "Check Available Update",
    /*  50 */ "OK",
    /*  51 */ "Cancel",
    /*  52 */ "New Version Available. Click Here for more Details",
    /*  53 */ "No Update Available",
    /*  54 */ "Do you want to change the Language from ",
    /*  55 */ " to ",
    /*  56 */ "?",
    /*  57 */ "Update Firmware from Etherner (UDP)",
    /*  58 */ "Insert the IP Address of ",
    /*  59 */ "Check the Connection the device",
    /*  60 */ "Ping",
    /*  61 */ "Cancel",
    /*  62 */ "Next",
    /*  63 */ "Update Device Options",
    /*  64 */ "Firmware",
    /*  65 */ "Read Firmware when finish",
    /*  66 */ "Configuration",
    /*  67 */ "Read Configuration when finish",
    /*  68 */ "Execute update firmware",
    /*  69 */ "Device Found!",
    /*  70 */ "Device Not Found!",
    /*  71 */ "Error!!! Check the Ip Address",
    /*  72 */ "Device not found in network",
    /*  73 */ "Update Device by Serial",
    /*  74 */ "Update Device Using the Serial Port",
    /*  75 */ "Follow these steps to update from RS232:",
    /*  76 */ "1 - Turn OFF the Device",
    /*  77 */ "2 - Use the Dip-Switch to set the Boot Mode",
    /*  78 */ "3 - Select the COM Port for the Update",
    /*  79 */ "4 - Turn ON the Device",
    /*  80 */ "Update COM Ports List",
    /*  81 */ "Update Device Options",
    /*  82 */ "Firmware",
    /*  83 */ "Read Firmware After Write",
    /*  84 */ "Configuration",
    /*  85 */ "Read Configuration After Write",
    /*  86 */ "Cancel",
    /*  87 */ "Next",
    /*  88 */ "Execute Update Firmware",
    /*  89 */ "Error! Select the COM port to use for the Update",
    /*  90 */ "Set Communication",
    /*  91 */ "Set Communication Setting",
    /*  92 */ "OK",
    /*  93 */ "Cancel",
    /*  94 */ " Hardware Type ",
    /*  95 */ " M-Bus ",
    /*  96 */ "Baudrate",
    /*  97 */ "Parity",
    /*  98 */ " Ethernet ",
    /*  99 */ "IP ADDRESS",
    /* 100 */ "SUBNET Mask",
    /* 101 */ "GATEWAY",
    /* 102 */ "Collapse",
    /* 103 */ "Expand",
    /* 104 */ "Error Ethernet!! IP Address 1 must be between 0 and 255",
    /* 105 */ "Error Ethernet!! IP Address 2 must be between 0 and 255",
    /* 106 */ "Error Ethernet!! IP Address 3 must be between 0 and 255",
    /* 107 */ "Error Ethernet!! IP Address 4 must be between 0 and 255",
    /* 108 */ "Error Ethernet!! SUBNET Mask 1 must be between 0 and 255",
    /* 109 */ "Error Ethernet!! SUBNET Mask 2 must be between 0 and 255",
    /* 110 */ "Error Ethernet!! SUBNET Mask 3 must be between 0 and 255",
    /* 111 */ "Error Ethernet!! SUBNET Mask 4 must be between 0 and 255",
    /* 112 */ "Error Ethernet!! GATEWAY IP 1 must be between 0 and 255",
    /* 113 */ "Error Ethernet!! GATEWAY IP 2 must be between 0 and 255",
    /* 114 */ "Error Ethernet!! GATEWAY IP 3 must be between 0 and 255",
    /* 115 */ "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255",
    /* 116 */ "Do you want to exit without saving changes?",
    /* 117 */ "Do you want to overvrite the current configuration?",
    /* 118 */ "Create a new configuration before to donwload it",
    /* 119 */ "Finish to read configuration",
    /* 120 */ "Error in the file of configuration",
    /* 121 */ "Download Configuration from Etherner (UDP)",
    /* 122 */ "Download Configuration by Serial",
    /* 123 */ "Download Configuration by Serial Port",
    /* 124 */ "Download Select Hardware ",
    /* 125 */ "Download Select Hardware ",
    /* 126 */ "OK",
    /* 127 */ "Cancel",
    /* 128 */ " Hardware Type ",
    /* 129 */ " Serial ",
    /* 130 */ "Auto Baudrate",
    /* 131 */ "Baudrate",
    /* 132 */ "Parity",
    // Texts of this program's own, past the original table; language files without them keep
    // these English ones.
    /* 133 */ "The workspace folder cannot be used; configurations and settings cannot be saved:",
    // A screen reader's name for one field of an address: the caption of its row, then this.
    /* 134 */ "part %1",
    // The update history: its window, its columns and what it says when a file fails.
    /* 135 */ "Update History",
    /* 136 */ "Export CSV",
    /* 137 */ "Close",
    /* 138 */ "Date and time",
    /* 139 */ "Run",
    /* 140 */ "Port",
    /* 141 */ "Result",
    /* 142 */ "Details",
    /* 143 */ "The update record could not be written:",
    /* 144 */ "The history could not be exported:",
    /* 145 */ "",  // held for a text that comes with another change
    /* 146 */ "",  // held for a text that comes with another change
    /* 147 */ "",  // held for a text that comes with another change
    /* 148 */ "",  // held for a text that comes with another change
    /* 149 */ "",  // held for a text that comes with another change
    /* 150 */ "",  // held for a text that comes with another change
    /* 151 */ "",  // held for a text that comes with another change
    /* 152 */ "",  // held for a text that comes with another change
    /* 153 */ "The updater was not started: its command line cannot carry this path:",
    /* 154 */ "It holds a double quote.",
    /* 155 */ "It holds a NUL character.",
    /* 156 */ "It is empty.",
    /* 157 */ "",  // held for a text that comes with another change
    /* 158 */ "",  // held for a text that comes with another change
    // What a serial update or read-back that did not end with "OK" says when serupdate has closed.
    /* 159 */ "The update of the device did not end with OK. Result:",
    /* 160 */ "The read-back of the configuration did not end with OK. Result:",
    /* 161 */ "Update History, in the main window, keeps the record of this run.",
    // A screen reader's name for the tabs of the options dialog.
    /* 162 */ "Pages of the options",
});

static_assert(Texts_In_English.size() == Built_In_Text_Count);

} // namespace

QStringList Built_In_Texts()
{
    QStringList texts;
    texts.reserve(Built_In_Text_Count);
    for (const char* text : Texts_In_English)
        texts.append(QString::fromLatin1(text));
    return texts;
}
