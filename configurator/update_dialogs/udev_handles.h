#pragma once

// Owners of libudev's reference-counted objects, so that every way out of a function drops its
// references.

#include <libudev.h>

#include <memory>

template <auto Unref>
struct Udev_Unref {
    template <typename T>
    void operator()(T* object) const
    {
        Unref(object);
    }
};

using Udev = std::unique_ptr<udev, Udev_Unref<udev_unref>>;
using Udev_Enumerate = std::unique_ptr<udev_enumerate, Udev_Unref<udev_enumerate_unref>>;
using Udev_Device = std::unique_ptr<udev_device, Udev_Unref<udev_device_unref>>;
using Udev_Monitor = std::unique_ptr<udev_monitor, Udev_Unref<udev_monitor_unref>>;
