#pragma once

// The windows of other parts that the main window opens and captions, plugged in by the program or a test.

#include <functional>

// The windows of other parts of the configurator that the main window's workflow opens and
// captions anew: the About window, the options dialog and the two update dialogs, and the options
// dialog's version check that the update timer runs. The program plugs in the real windows; a
// test plugs in its own. An empty entry stands for a window that the program does not have, and
// opens nothing; without a version check, no newer version is ever found.
struct OtherWindows {
    std::function<void()> Show_About;
    // True when the user confirmed with OK.
    std::function<bool()> Show_Soft_Options;
    // The Ethernet update dialog, with its `Type_Form`: 0 update the device, 1 read it back.
    std::function<void(int typeForm)> Show_Boot_TCP;
    // The serial update dialog, with its `Type_Form` and `Hardware_Type`.
    std::function<void(int typeForm, int hardwareType)> Show_Boot_Ser;

    std::function<void()> Set_Lang_Boot_Ser;
    std::function<void()> Set_Lang_Boot_TCP;
    std::function<void()> Set_Lang_Soft_Options;
    // The update history of the active configuration, and its captions.
    std::function<void()> Show_History;
    std::function<void()> Set_Lang_History;
    // The batch window, not modal, with the configuration's hardware type; and its captions.
    std::function<void(int hardwareType)> Show_Batch;
    std::function<void()> Set_Lang_Batch;
    // Closes the batch window as its Close button does; false when the user keeps its runs going.
    std::function<bool()> Close_Batch;
    // True when the maker's web server offers a newer version.
    std::function<bool()> Check_Version;
};
