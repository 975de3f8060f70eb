/*
 * Checks and converts what the communication parameters dialog holds. Both public functions go
 * through one flat view of the twelve octet texts, so the position a failed check returns and the
 * element a text is stored under follow the same order.
 */
#include "device_config/dialog_checks.h"

#include "device_config/decimal.h"

namespace {

std::array<const QString*, Checked_Octet_Count> Octets_In_Check_Order(const ParameterTexts& values)
{
    // Pointers into `values`, not copies, so `values` must outlive the array.
    std::array<const QString*, Checked_Octet_Count> octets{};
    for (int i = 0; i < 4; ++i) {
        octets[i] = &values.Ethernet_IP[i];
        octets[4 + i] = &values.Ethernet_SM[i];
        octets[8 + i] = &values.Ethernet_GAT[i];
    }
    return octets;
}

bool Is_Octet(const QString& text)
{
    // -1 marks text that is no number: "" and "1a" fail like "256", while "007" passes as 7.
    const int value = Read_Decimal(text).value_or(-1);
    return value >= 0 && value <= 255;
}

}  // namespace

std::optional<int> First_Failing_Octet(const ParameterTexts& values)
{
    if (values.Hardware_Type != Hardware_Type_Ethernet)
        return std::nullopt;
    // 8 leaves out the gateway octets at positions 8 to 11.
    const int checked = values.Ethernet_En_GAT ? Checked_Octet_Count : 8;
    const auto octets = Octets_In_Check_Order(values);
    for (int i = 0; i < checked; ++i) {
        if (!Is_Octet(*octets[i]))
            return i;
    }
    return std::nullopt;
}

ParGenTexts Dialog_ParGen_Texts(const ParameterTexts& values)
{
    ParGenTexts texts;
    texts[ParGenElement::Hardware_Type] = QString::number(values.Hardware_Type);
    texts[ParGenElement::MBus_Baudrate] = QString::number(values.MBus_Baudrate);
    texts[ParGenElement::MBus_Parity] = QString::number(values.MBus_Parity);
    const auto octets = Octets_In_Check_Order(values);
    // Relies on the element order: i = 4 lands on Ethernet_SM1.
    for (int i = 0; i < Checked_Octet_Count; ++i)
        texts[ParGenElement::Ethernet_IP1 + i] = *octets[i];
    texts[ParGenElement::Ethernet_En_GAT] = values.Ethernet_En_GAT ? QStringLiteral("1") : QStringLiteral("0");
    return texts;
}
