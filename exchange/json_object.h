#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The one-line JSON objects the programs pass each other: read into their top-level members,
// written with their members in the order given. Texts are UTF-8; a byte of a text that is not
// (a path is bytes) is written as \udcXX and read back as that byte.
struct Json_Member {
    enum class Type { String, Number, Other };  // Other: true, false, null, an array or an object
    Type Kind = Type::Other;
    std::string Text;   // a string's value
    double Number = 0;  // a number's value
};
using Json_Members = std::map<std::string, Json_Member, std::less<>>;

// The members of `text`, which must be one JSON object and nothing else but white space; nothing
// for any other text, for a key given twice (which of the two would count is anybody's guess) and
// for values nested deeper than a line of ours ever holds.
std::optional<Json_Members> Read_Json_Object(std::string_view text);

// A whole number that a member holds, within the range a double carries exactly.
std::optional<std::int64_t> Whole_Number(const Json_Member& member);

class Json_Object_Writer {
public:
    Json_Object_Writer& Add(std::string_view key, std::string_view text);
    Json_Object_Writer& Add(std::string_view key, std::int64_t number);
    // The object, ended by a line end.
    std::string Line() const;

private:
    void Key(std::string_view key);
    std::string Members;
};
