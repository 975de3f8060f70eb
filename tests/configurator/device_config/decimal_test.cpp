// The one rule for decimal numbers in the parameter file.

#include "device_config/decimal.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// An empty value means that the text must be refused, which is not the same as reading it as 0.
struct DecimalCase {
    QString text;
    std::optional<int> value;
};

TEST(ReadDecimal, AcceptsOnlySignAndDigitsWithin32Bits)
{
    // The limits are tested from both sides. 4294967297 is 2^32 + 1 and would wrap to 1 in 32
    // bits, so it has to be refused, not cut down. Leading zeros don't count towards the size, so
    // a limit on length alone would be wrong. The smallest value is written as -2147483647 - 1
    // because 2147483648 does not fit an int.
    const DecimalCase cases[] = {
        {"0", 0},
        {"7", 7},
        {"255", 255},
        {"300", 300},
        {"+5", 5},
        {"-1", -1},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"00000000000000000000002147483647", 2147483647},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"\t5", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"4294967297", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x10", std::nullopt},
        {"$FF", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"yes", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1-", std::nullopt},
        {QString::fromUtf8("\xef\xbc\x95"), std::nullopt},      // full-width digit five
        {QString::fromUtf8("\xd9\xa3"), std::nullopt},          // Arabic-Indic digit three
        {QStringLiteral("1") + QChar(0), std::nullopt},
    };
    for (const DecimalCase& c : cases)
        EXPECT_EQ(Read_Decimal(c.text), c.value) << '"' << c.text.toStdString() << '"';
}

// With a million digits the range has to be checked while reading; a sum that was checked only at
// the end would have overflowed long before.
TEST(ReadDecimal, HugeDigitStringIsNotANumber)
{
    EXPECT_EQ(Read_Decimal(QString(1'000'000, QLatin1Char('9'))), std::nullopt);
    EXPECT_EQ(Read_Decimal(QStringLiteral("-") + QString(1'000'000, QLatin1Char('1'))), std::nullopt);
}

}  // namespace
