#pragma once

// The elements of the parameter file, and the values they stand for as numbers and as typed texts.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The sixteen elements of a configuration's parameter file, in the order the writers use.
namespace ParGenElement {
enum : int {
    Hardware_Type,
    MBus_Baudrate,
    MBus_Parity,
    Ethernet_IP1, Ethernet_IP2, Ethernet_IP3, Ethernet_IP4,
    Ethernet_SM1, Ethernet_SM2, Ethernet_SM3, Ethernet_SM4,
    Ethernet_GAT1, Ethernet_GAT2, Ethernet_GAT3, Ethernet_GAT4,
    Ethernet_En_GAT,
    Count
};
}

inline constexpr std::array<const char*, ParGenElement::Count> ParGen_Element_Names = {
    "Hardware_Type", "MBus_Baudrate", "MBus_Parity",
    "Ethernet_IP1", "Ethernet_IP2", "Ethernet_IP3", "Ethernet_IP4",
    "Ethernet_SM1", "Ethernet_SM2", "Ethernet_SM3", "Ethernet_SM4",
    "Ethernet_GAT1", "Ethernet_GAT2", "Ethernet_GAT3", "Ethernet_GAT4",
    "Ethernet_En_GAT"};

// The element texts as written, in element order.
using ParGenTexts = std::array<QString, ParGenElement::Count>;

// The element texts as read: nothing where an element is missing.
using StoredParGenTexts = std::array<std::optional<QString>, ParGenElement::Count>;

// Hardware type codes; the code is also the model's position in every hardware list.
inline constexpr int Hardware_Type_Ethernet = 2;
inline constexpr std::array<const char*, 3> Hardware_Type_Names = {"RP-M", "RP-M-XL", "RP-ETH"};

// M-Bus speed codes are positions in this list of speeds in bit/s.
inline constexpr std::array<std::uint32_t, 8> MBus_Speeds = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

// M-Bus parity codes are positions in this list.
inline constexpr std::array<const char*, 3> MBus_Parity_Names = {"NONE", "EVEN", "ODD"};

using Octets = std::array<std::uint8_t, 4>;

// The parameter set in numbers, initialised to the defaults of a new configuration.
struct ParameterSet {
    int Hardware_Type = Hardware_Type_Ethernet;
    int MBus_Baudrate = 3;  // 2400 bit/s
    int MBus_Parity = 1;    // EVEN
    Octets Ethernet_IP = {192, 168, 0, 5};
    Octets Ethernet_SM = {255, 255, 255, 0};
    Octets Ethernet_GAT = {192, 168, 0, 1};
    bool Ethernet_En_GAT = false;

    bool operator==(const ParameterSet&) const = default;
};

// The parameter set as the communication parameters dialog shows it.
struct ParameterTexts {
    int Hardware_Type = 0;  // list positions; a position outside its list selects nothing
    int MBus_Baudrate = 0;
    int MBus_Parity = 0;
    std::array<QString, 4> Ethernet_IP;  // the texts exactly as stored
    std::array<QString, 4> Ethernet_SM;
    std::array<QString, 4> Ethernet_GAT;
    bool Ethernet_En_GAT = false;
};

// The texts a writer stores for `set`: plain decimal digits, "1" or "0" for the gateway flag.
ParGenTexts To_Texts(const ParameterSet& set);

// Numeric reading, for building images: codes as decimal integers, octets cut to their low 8 bits,
// the gateway used for every text but exactly "0"; defaults where an element is missing or not a number.
ParameterSet Numeric_Reading(const StoredParGenTexts& stored);

// Text reading, for the dialog: codes as decimal integers, octets as stored, the gateway used only
// for exactly "1"; defaults where an element is missing or a code is not a number.
ParameterTexts Text_Reading(const StoredParGenTexts& stored);
