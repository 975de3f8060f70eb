#include "device_config/parameter_set.h"

#include "device_config/decimal.h"

namespace {

const ParameterSet defaults;

// A number is passed on without a range check, so a stored code of 99 comes through and the users
// of the set must cope with it.
int Code_Or(const std::optional<QString>& text, int fallback)
{
    if (!text)
        return fallback;
    return Read_Decimal(*text).value_or(fallback);
}

// Only the low 8 bits count, so 256 gives 0 and -1 gives 255.
std::uint8_t Octet_Or(const std::optional<QString>& text, std::uint8_t fallback)
{
    if (!text)
        return fallback;
    const std::optional<int> value = Read_Decimal(*text);
    return value ? static_cast<std::uint8_t>(*value & 0xFF) : fallback;
}

Octets Octets_From(const StoredParGenTexts& stored, int firstElement, const Octets& fallback)
{
    Octets octets{};
    // Octets fall back one by one: an address stored as 10, nothing, 0, 7 gives 10.168.0.7.
    for (int i = 0; i < 4; ++i)
        octets[i] = Octet_Or(stored[firstElement + i], fallback[i]);
    return octets;
}

std::array<QString, 4> Octet_Texts_From(const StoredParGenTexts& stored, int firstElement,
                                        const Octets& fallback)
{
    std::array<QString, 4> texts;
    // Only a missing element is replaced; an empty or non-numeric text stays as it is, for the
    // dialog to show and check.
    for (int i = 0; i < 4; ++i)
        texts[i] = stored[firstElement + i].value_or(QString::number(fallback[i]));
    return texts;
}

void Put_Octets(ParGenTexts& texts, int firstElement, const Octets& octets)
{
    for (int i = 0; i < 4; ++i)
        texts[firstElement + i] = QString::number(octets[i]);
}

// What both readings read alike: the codes, and the three addresses, each reading's octets its own
// way. The gateway flag is left to each.
template <typename Reading, typename Octet_Reading>
Reading Codes_And_Addresses(const StoredParGenTexts& stored, Octet_Reading octets)
{
    Reading reading;
    reading.Hardware_Type = Code_Or(stored[ParGenElement::Hardware_Type], defaults.Hardware_Type);
    reading.MBus_Baudrate = Code_Or(stored[ParGenElement::MBus_Baudrate], defaults.MBus_Baudrate);
    reading.MBus_Parity = Code_Or(stored[ParGenElement::MBus_Parity], defaults.MBus_Parity);
    reading.Ethernet_IP = octets(stored, ParGenElement::Ethernet_IP1, defaults.Ethernet_IP);
    reading.Ethernet_SM = octets(stored, ParGenElement::Ethernet_SM1, defaults.Ethernet_SM);
    reading.Ethernet_GAT = octets(stored, ParGenElement::Ethernet_GAT1, defaults.Ethernet_GAT);
    return reading;
}

}  // namespace

ParGenTexts To_Texts(const ParameterSet& set)
{
    ParGenTexts texts;
    texts[ParGenElement::Hardware_Type] = QString::number(set.Hardware_Type);
    texts[ParGenElement::MBus_Baudrate] = QString::number(set.MBus_Baudrate);
    texts[ParGenElement::MBus_Parity] = QString::number(set.MBus_Parity);
    Put_Octets(texts, ParGenElement::Ethernet_IP1, set.Ethernet_IP);
    Put_Octets(texts, ParGenElement::Ethernet_SM1, set.Ethernet_SM);
    // Stored even when the gateway is off, so that its address is still there when it is switched
    // on later.
    Put_Octets(texts, ParGenElement::Ethernet_GAT1, set.Ethernet_GAT);
    texts[ParGenElement::Ethernet_En_GAT] = set.Ethernet_En_GAT ? QStringLiteral("1") : QStringLiteral("0");
    return texts;
}

ParameterSet Numeric_Reading(const StoredParGenTexts& stored)
{
    ParameterSet set = Codes_And_Addresses<ParameterSet>(stored, Octets_From);
    const std::optional<QString>& gateway = stored[ParGenElement::Ethernet_En_GAT];
    set.Ethernet_En_GAT = gateway && *gateway != QLatin1String("0");
    return set;
}

ParameterTexts Text_Reading(const StoredParGenTexts& stored)
{
    ParameterTexts texts = Codes_And_Addresses<ParameterTexts>(stored, Octet_Texts_From);
    const std::optional<QString>& gateway = stored[ParGenElement::Ethernet_En_GAT];
    texts.Ethernet_En_GAT = gateway && *gateway == QLatin1String("1");
    return texts;
}
