#pragma once

// The simulated device's memories and identifier.

#include <cstdint>
#include <string>
#include <vector>

// The device's two memories as the boot loader addresses them, and its identifier.
class Device_Memory {
public:
    static constexpr uint32_t ProgramSize = 0x40000;
    static constexpr uint32_t ExternalSize = 0x20000;
    static constexpr uint32_t IdentificationAddress = 0x3F000;

    Device_Memory();

    // selector 0: program memory, 1: external memory; nullptr for any other.
    std::vector<uint8_t>* Memory(int selector);
    bool InRange(int selector, uint32_t address, uint32_t length);

    // Flash is blank (0xFF) until written; the identification block keeps the identifier.
    void Erase(int selector);
    void SetIdentifier(uint32_t id);

    // Errors come back as text for the control line; empty means done.
    std::string Load(int selector, uint32_t address, const std::string& path);
    std::string Dump(int selector, uint32_t address, uint32_t length, const std::string& path);

private:
    std::vector<uint8_t> Program;
    std::vector<uint8_t> External;
    uint32_t Identifier = 0;
};
