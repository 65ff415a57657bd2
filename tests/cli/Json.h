#pragma once
// A strict little JSON reader for the tests: it refuses anything that is not
// JSON by RFC 8259 (trailing commas, bare words, control characters in
// strings, bad escapes, text after the value) and keeps what it read.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace json {

struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } Type = Null;
    bool Flag = false;
    double Num = 0;
    std::string Text;
    std::vector<Value> Items;
    std::map<std::string, Value> Members;

    const Value& operator[](const std::string& key) const {
        const auto found = Members.find(key);
        if (Type != Object || found == Members.end())
            throw std::out_of_range("no member " + key);
        return found->second;
    }
    const Value& operator[](size_t i) const { return Items.at(i); }
    size_t Size() const { return Type == Array ? Items.size() : Members.size(); }
    bool Has(const std::string& key) const { return Members.count(key) != 0; }
};

class Reader {
public:
    explicit Reader(std::string_view text) : Text(text) {}

    Value Document() {
        Value value = Read();
        Blanks();
        if (Pos != Text.size())
            Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& why) {
        throw std::runtime_error("not JSON at byte " + std::to_string(Pos) + ": " + why);
    }
    void Blanks() {
        while (Pos < Text.size() &&
               (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\n' || Text[Pos] == '\r'))
            ++Pos;
    }
    bool Take(char c) {
        Blanks();
        if (Pos < Text.size() && Text[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c))
            Fail(std::string("expected ") + c);
    }
    bool Word(std::string_view word) {
        if (Text.substr(Pos, word.size()) != word)
            return false;
        Pos += word.size();
        return true;
    }

    Value Read() {
        Blanks();
        if (Pos >= Text.size())
            Fail("no value");
        Value value;
        const char c = Text[Pos];
        if (c == '{') {
            ++Pos;
            value.Type = Value::Object;
            if (Take('}'))
                return value;
            do {
                Blanks();
                if (Pos >= Text.size() || Text[Pos] != '"')
                    Fail("expected a member name");
                std::string key = String();
                Expect(':');
                if (value.Members.count(key))
                    Fail("member " + key + " twice");
                value.Members[key] = Read();
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            ++Pos;
            value.Type = Value::Array;
            if (Take(']'))
                return value;
            do
                value.Items.push_back(Read());
            while (Take(','));
            Expect(']');
        } else if (c == '"') {
            value.Type = Value::String;
            value.Text = String();
        } else if (Word("true") || Word("false")) {
            value.Type = Value::Bool;
            value.Flag = Text[Pos - 1] == 'e' && Text[Pos - 2] == 'u';
        } else if (Word("null")) {
            value.Type = Value::Null;
        } else {
            value.Type = Value::Number;
            value.Num = Number();
        }
        return value;
    }

    std::string String() {
        ++Pos;  // the opening quote
        std::string out;
        while (true) {
            if (Pos >= Text.size())
                Fail("an unclosed string");
            const char c = Text[Pos++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (Pos >= Text.size())
                Fail("an unfinished escape");
            const char e = Text[Pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (Pos + 4 > Text.size())
                        Fail("a short \\u escape");
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = Text[Pos++];
                        code <<= 4;
                        if (h >= '0' && h <= '9')
                            code |= h - '0';
                        else if (h >= 'a' && h <= 'f')
                            code |= h - 'a' + 10;
                        else if (h >= 'A' && h <= 'F')
                            code |= h - 'A' + 10;
                        else
                            Fail("a bad \\u escape");
                    }
                    out += code < 0x80 ? static_cast<char>(code) : '?';
                    break;
                }
                default:
                    Fail("a bad escape");
            }
        }
    }

    double Number() {
        const size_t start = Pos;
        if (Pos < Text.size() && Text[Pos] == '-')
            ++Pos;
        const auto digits = [&] {
            const size_t from = Pos;
            while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9')
                ++Pos;
            return Pos - from;
        };
        const size_t first = Pos;
        const size_t whole = digits();
        if (whole == 0)
            Fail("not a value");
        if (whole > 1 && Text[first] == '0')
            Fail("a leading zero");
        if (Pos < Text.size() && Text[Pos] == '.') {
            ++Pos;
            if (digits() == 0)
                Fail("no digits after the point");
        }
        if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
            ++Pos;
            if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-'))
                ++Pos;
            if (digits() == 0)
                Fail("no digits in the exponent");
        }
        return std::stod(std::string(Text.substr(start, Pos - start)));
    }

    std::string_view Text;
    size_t Pos = 0;
};

inline Value Parse(std::string_view text) {
    return Reader(text).Document();
}

}  // namespace json
