#pragma once
// Values as the engine stores them, the description of a field, and a row of values.

#include <cstdint>
#include <string>
#include <vector>

enum TFieldType { ftUnknown, ftInteger, ftFloat, ftString, ftDateTime, ftBoolean };

namespace arsenal::data {

struct Value {
    enum Kind { Null, Integer, Real, Text };
    Kind kind = Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;

    static Value FromInteger(std::int64_t v) {
        Value r;
        r.kind = Integer;
        r.integer = v;
        return r;
    }
    static Value FromReal(double v) {
        Value r;
        r.kind = Real;
        r.real = v;
        return r;
    }
    static Value FromText(std::string v) {
        Value r;
        r.kind = Text;
        r.text = std::move(v);
        return r;
    }
    bool IsNull() const { return kind == Null; }
    bool operator==(const Value& o) const {
        return kind == o.kind && integer == o.integer && real == o.real && text == o.text;
    }
};

using Row = std::vector<Value>;

struct FieldDef {
    std::string name;
    TFieldType type = ftUnknown;
    int size = 0;          // characters, for text fields
    bool required = false; // NOT NULL in the table
    bool readOnly = false;
};

} // namespace arsenal::data
