/*
 * Holds program and external memory as byte vectors and keeps an identifier block inside program
 * memory. Memory maps a selector to its vector, and InRange is the bounds check that Load and Dump
 * run before they touch the bytes. SetIdentifier rewrites the block, and Erase calls it again so
 * that blanking does not lose the identifier.
 */
#include "device_memory.h"

#include <algorithm>
#include <fstream>
#include <iterator>

Device_Memory::Device_Memory() : Program(ProgramSize, 0xFF), External(ExternalSize, 0xFF)
{
    SetIdentifier(0);
}

std::vector<uint8_t>* Device_Memory::Memory(int selector)
{
    if (selector == 0)
        return &Program;
    if (selector == 1)
        return &External;
    return nullptr;
}

bool Device_Memory::InRange(int selector, uint32_t address, uint32_t length)
{
    const std::vector<uint8_t>* memory = Memory(selector);
    // Subtracting avoids the wrap that address + length could have: at 0x3FFFF of program memory 1
    // byte is left, so a length of 2 fails.
    return memory && address <= memory->size() && length <= memory->size() - address;
}

void Device_Memory::Erase(int selector)
{
    if (std::vector<uint8_t>* memory = Memory(selector))
        std::fill(memory->begin(), memory->end(), uint8_t{0xFF});
    if (selector == 0)
        SetIdentifier(Identifier);
}

void Device_Memory::SetIdentifier(uint32_t id)
{
    Identifier = id;
    auto block = Program.begin() + IdentificationAddress;
    std::fill(block, block + 128, uint8_t{0});
    // Highest byte first: 0x12345678 is stored as 12 34 56 78, followed by 124 zeros.
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(id >> (24 - 8 * i));
}

std::string Device_Memory::Load(int selector, uint32_t address, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!InRange(selector, address, static_cast<uint32_t>(data.size())))
        return "does not fit";
    std::copy(data.begin(), data.end(), Memory(selector)->begin() + address);
    return {};
}

std::string Device_Memory::Dump(int selector, uint32_t address, uint32_t length, const std::string& path)
{
    if (!InRange(selector, address, length))
        return "out of range";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Memory(selector)->data() + address), length);
    // Closing flushes the buffer, so a late write error shows in the test below.
    out.close();
    if (!out)
        return "cannot write " + path;
    return {};
}
