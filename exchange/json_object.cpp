/*
 * Reads one JSON object into a map of its top-level members and writes such objects as single
 * lines. Reading is recursive descent over one text with one shared position: Object walks the
 * members, Value picks the form by the first character, and the helpers move the position past
 * what they accept. The first failure refuses the whole text, so no partial result leaves the
 * reader. Both directions share one UTF-8 check: the writer escapes a byte that fails it, the
 * reader refuses one that stands raw.
 */
#include "exchange/json_object.h"

#include <charconv>
#include <cmath>

namespace {

// Deeper than any line that the programs write: a line of garbage may not recurse the reader away.
constexpr int Deepest_Nesting = 16;
// Beyond 2^53 a double no longer holds every whole number.
constexpr double Largest_Whole = 9007199254740992.0;

// The length of the UTF-8 character at `at`, none overlong, no surrogate, none beyond U+10FFFF;
// 0 when the bytes there are no such character.
std::size_t Utf8_Length(std::string_view text, std::size_t at)
{
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                     ? 4
                                                                                  : 0;
    if (length == 0 || text.size() - at < length)
        return 0;
    // The mask keeps the lead byte's payload bits: 5, 4 or 3 of them for lengths 2, 3 and 4. In
    // hex, E2 82 AC starts with 2, becomes 82 after the second byte and 20AC after the third.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // A code below the least for its length is an overlong form: E0 80 80 decodes to 0, under 800
    // hex, and is refused.
    const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Holds only a view of the text, which must outlive the reader. At never passes Text.size(), which
// keeps the substr calls and the size subtractions valid. One instance reads one object, since At
// is never set back.
class Json_Reader {
public:
    explicit Json_Reader(std::string_view text) : Text(text) {}

    std::optional<Json_Members> Object()
    {
        Json_Members members;
        Blank();
        if (!Take('{'))
            return std::nullopt;
        Blank();
        if (!Take('}')) {
            do {
                Blank();
                std::string key;
                Json_Member member;
                if (!String(&key) || (Blank(), !Take(':')) || !Value(&member, 1))
                    return std::nullopt;
                // emplace leaves an existing key alone and reports false, which is how a repeated
                // key is caught.
                if (!members.emplace(std::move(key), std::move(member)).second)
                    return std::nullopt;
                Blank();
            } while (Take(','));
            if (!Take('}'))
                return std::nullopt;
        }
        Blank();
        if (At != Text.size())
            return std::nullopt;
        return members;
    }

private:
    bool Take(char c)
    {
        if (At < Text.size() && Text[At] == c) {
            ++At;
            return true;
        }
        return false;
    }

    bool Take(std::string_view word)
    {
        if (Text.substr(At, word.size()) != word)
            return false;
        At += word.size();
        return true;
    }

    void Blank()
    {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
            ++At;
    }

    bool Value(Json_Member* member, int depth)
    {
        Blank();
        if (At >= Text.size())
            return false;
        const char c = Text[At];
        if (c == '"') {
            member->Kind = Json_Member::Type::String;
            return String(&member->Text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            member->Kind = Json_Member::Type::Number;
            return Number(&member->Number);
        }
        member->Kind = Json_Member::Type::Other;
        if (c == '{' || c == '[')
            return Nested(depth);
        return Take(std::string_view("true")) || Take(std::string_view("false")) || Take(std::string_view("null"));
    }

    // An array or object inside the line: checked and passed over.
    bool Nested(int depth)
    {
        // Value and Nested call each other, and this bound ends that recursion. With depth 1 for
        // the first container inside the object, 15 may lie in one another and the sixteenth is
        // refused.
        if (depth >= Deepest_Nesting)
            return false;
        const bool object = Take('{');
        if (!object)
            Take('[');
        const char close = object ? '}' : ']';
        Blank();
        if (Take(close))
            return true;
        // After a comma another element must follow, so [1,] fails in Value on the closing
        // bracket. Inner keys and values are only checked, then dropped.
        do {
            Blank();
            Json_Member inner;
            if (object) {
                std::string key;
                if (!String(&key) || (Blank(), !Take(':')))
                    return false;
            }
            if (!Value(&inner, depth + 1))
                return false;
            Blank();
        } while (Take(','));
        return Take(close);
    }

    bool Number(double* number)
    {
        const std::size_t start = At;
        Take('-');
        // A leading zero stands alone: for 01 only the 0 is taken, and the caller then fails on
        // the 1, where it expects a comma or a closing bracket or brace.
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Take('.') && !Digits())
            return false;
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (!Digits())
                return false;
        }
        // The steps above hold the text to JSON's number form; from_chars then converts just that
        // stretch, independent of the locale. A number beyond a double's range, such as 1e999,
        // gives an error and is refused.
        const auto [end, error] = std::from_chars(Text.data() + start, Text.data() + At, *number);
        return error == std::errc() && end == Text.data() + At && std::isfinite(*number);
    }

    bool Digits()
    {
        const std::size_t start = At;
        while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9')
            ++At;
        return At > start;
    }

    bool Hex4(char32_t* code)
    {
        if (Text.size() - At < 4)
            return false;
        unsigned value = 0;
        // from_chars stops at the first character that is no hex digit, so comparing end asks for
        // all four: 00g1 stops after two and is refused.
        const auto [end, error] = std::from_chars(Text.data() + At, Text.data() + At + 4, value, 16);
        if (error != std::errc() || end != Text.data() + At + 4)
            return false;
        At += 4;
        *code = value;
        return true;
    }

    static void Append_Utf8(std::string* out, char32_t code)
    {
        if (code < 0x80) {
            *out += char(code);
        } else if (code < 0x800) {
            *out += char(0xC0 | (code >> 6));
            *out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out += char(0xE0 | (code >> 12));
            *out += char(0x80 | ((code >> 6) & 0x3F));
            *out += char(0x80 | (code & 0x3F));
        } else {
            *out += char(0xF0 | (code >> 18));
            *out += char(0x80 | ((code >> 12) & 0x3F));
            *out += char(0x80 | ((code >> 6) & 0x3F));
            *out += char(0x80 | (code & 0x3F));
        }
    }

    bool Escape(std::string* out)
    {
        if (At >= Text.size())
            return false;
        const char c = Text[At++];
        switch (c) {
        case '"': *out += '"'; return true;
        case '\\': *out += '\\'; return true;
        case '/': *out += '/'; return true;
        case 'b': *out += '\b'; return true;
        case 'f': *out += '\f'; return true;
        case 'n': *out += '\n'; return true;
        case 'r': *out += '\r'; return true;
        case 't': *out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        char32_t code = 0;
        if (!Hex4(&code))
            return false;
        // A byte of a name that is not UTF-8 (a path's), as the writer carries it.
        if (code >= 0xDC80 && code <= 0xDCFF) {
            *out += char(code - 0xDC00);
            return true;
        }
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low = 0;
            // The second half is read here and not by another call of Escape, so a low half from
            // DC80 to DCFF that follows a high one counts as part of the pair, not as a raw byte.
            if (!Take(std::string_view("\\u")) || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits: in hex, D83D and DE00 give 10000 + F400 + 200 = 1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        Append_Utf8(out, code);
        return true;
    }

    bool Utf8_Character(std::string* out)
    {
        const std::size_t length = Utf8_Length(Text, At);
        if (length == 0)
            return false;
        out->append(Text.substr(At, length));
        At += length;
        return true;
    }

    bool String(std::string* out)
    {
        if (!Take('"'))
            return false;
        while (At < Text.size()) {
            const auto c = static_cast<unsigned char>(Text[At]);
            if (c >= 0x80) {
                if (!Utf8_Character(out))
                    return false;
                continue;
            }
            ++At;
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                *out += char(c);
            else if (!Escape(out))
                return false;
        }
        return false;
    }

    const std::string_view Text;
    std::size_t At = 0;
};

std::string Quoted(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = Utf8_Length(text, at);
            if (length == 0) {
                quoted += "\\udc";
                quoted += Hex[byte >> 4];
                quoted += Hex[byte & 0xF];
            } else {
                quoted.append(text.substr(at, length));
                at += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\b': quoted += "\\b"; break;
        case '\f': quoted += "\\f"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                quoted += "\\u00";
                quoted += Hex[byte >> 4];
                quoted += Hex[byte & 0xF];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '"';
}

}  // namespace

std::optional<Json_Members> Read_Json_Object(std::string_view text)
{
    return Json_Reader(text).Object();
}

std::optional<std::int64_t> Whole_Number(const Json_Member& member)
{
    // The range is tested before the cast, because converting a double that does not fit an int64
    // is undefined. 3.0 gives 3; 3.5 differs from its truncation and gives nothing.
    if (member.Kind != Json_Member::Type::Number || std::fabs(member.Number) > Largest_Whole
        || member.Number != std::trunc(member.Number))
        return std::nullopt;
    return static_cast<std::int64_t>(member.Number);
}

// Members is empty only before the first key, as even an empty key adds its quotes and colon, so
// it serves as the test for a comma. A key added twice makes a line that Read_Json_Object refuses.
void Json_Object_Writer::Key(std::string_view key)
{
    if (!Members.empty())
        Members += ',';
    Members += Quoted(key) + ':';
}

Json_Object_Writer& Json_Object_Writer::Add(std::string_view key, std::string_view text)
{
    Key(key);
    Members += Quoted(text);
    return *this;
}

Json_Object_Writer& Json_Object_Writer::Add(std::string_view key, std::int64_t number)
{
    Key(key);
    Members += std::to_string(number);
    return *this;
}

std::string Json_Object_Writer::Line() const
{
    return '{' + Members + "}\n";
}
