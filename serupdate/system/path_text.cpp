/*
 * Carries path bytes into Qt text and back, and turns program parameters into such text. Decoding
 * checks each position for a strict UTF-8 sequence, converts whole valid runs at once and puts a
 * single marked code unit in place of a byte that starts none. Encoding walks the text in runs
 * too, cutting at the marked units.
 */
#include "system/path_text.h"

#include <algorithm>

namespace {

// Added to a byte when decoding and subtracted when encoding, so both directions must use the same
// value.
constexpr char16_t Escaped_Byte_Base = 0xDC00;

bool Is_Escaped_Byte(QChar c)
{
    return c.unicode() >= Escaped_Byte_Base + 0x80 && c.unicode() <= Escaped_Byte_Base + 0xFF;
}

// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when none starts there.
qsizetype Utf8_Sequence(QByteArrayView bytes)
{
    // `bytes` must hold at least one byte, since the lead is read before the size is checked.
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // E0 80 80 gives 0, below 0x800, and ED A0 80 gives the surrogate 0xD800: both are refused,
    // while C3 A9 gives 0xE9 and length 2.
    return code >= least && code <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

QString Path_Text(QByteArrayView bytes)
{
    QString text;
    qsizetype valid = 0;  // start of the valid run not yet decoded
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (const qsizetype length = Utf8_Sequence(bytes.sliced(i)); length > 0) {
            i += length;
            continue;
        }
        // The run before the bad byte goes out first to keep the order: 61 FF 62 yields "a",
        // U+DCFF, then "b" from the final return.
        text += QString::fromUtf8(bytes.sliced(valid, i - valid));
        text += QChar(char16_t(Escaped_Byte_Base + static_cast<unsigned char>(bytes[i])));
        valid = ++i;
    }
    return text + QString::fromUtf8(bytes.sliced(valid));
}

QByteArray Path_Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype plain = 0;  // start of the run of characters not yet encoded
    // The extra step at i == size flushes the last run.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !Is_Escaped_Byte(text.at(i)))
            continue;
        bytes += QStringView(text).sliced(plain, i - plain).toUtf8();
        if (i < text.size())
            bytes += static_cast<char>(text.at(i).unicode() - Escaped_Byte_Base);
        plain = i + 1;
    }
    return bytes;
}

bool Is_Utf8_Path(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), Is_Escaped_Byte);
}

QStringList Parameter_Texts(int argc, const char* const* argv)
{
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << Path_Text(argv[i]);
    return parameters;
}
