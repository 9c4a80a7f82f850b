#pragma once
// Values as the engine stores them, the description of a field, and a row of values.

#include <cstdint>
#include <string>
#include <vector>

// ftFMTBcd: an exact decimal number, kept as the text of its digits ("-1995.5000", ExactDecimal.h).
enum TFieldType { ftUnknown, ftInteger, ftFloat, ftString, ftDateTime, ftBoolean, ftFMTBcd };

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
    int size = 0;          // characters, for text fields; digits in all, for exact decimals (0: any)
    bool required = false; // NOT NULL in the table
    bool readOnly = false;
    int scale = -1; // exact decimals: digits after the point the field keeps (-1: any)
    // Why the user may not fill the field in a new row, or change it in a stored row (a right the
    // role lacks); empty when they may.
    std::string noInsertReason{};
    std::string noUpdateReason{};

    bool operator==(const FieldDef& o) const {
        return name == o.name && type == o.type && size == o.size && required == o.required && readOnly == o.readOnly &&
               scale == o.scale && noInsertReason == o.noInsertReason && noUpdateReason == o.noUpdateReason;
    }
    bool operator!=(const FieldDef& o) const { return !(*this == o); }
};

} // namespace arsenal::data
