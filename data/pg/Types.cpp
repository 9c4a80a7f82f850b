#include "data/pg/Types.h"

#include "data/ValueFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace arsenal::data::pg {

namespace {

// Type OIDs fixed by the server's catalogue (pg_type.dat).
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kMoney = 790,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kNumeric = 1700,
};

// varchar(n) and char(n) keep n + 4 in their modifier; -1 is "no size".
int CharacterSize(int typeModifier) {
    return typeModifier >= 4 ? typeModifier - 4 : 0;
}

} // namespace

FieldDef FieldForType(const std::string& name, unsigned typeOid, int typeModifier) {
    FieldDef def;
    def.name = name;
    switch (typeOid) {
    case kBool:
        def.type = ftBoolean;
        break;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        def.type = ftInteger;
        break;
    case kFloat4:
    case kFloat8:
        def.type = ftFloat;
        break;
    case kNumeric:
        // The text of its digits, both ways: numeric(p, s) keeps ((p << 16) | s) + 4, -1 is none.
        def.type = ftFMTBcd;
        if (typeModifier >= 4) {
            def.size = ((typeModifier - 4) >> 16) & 0xffff;
            // The scale is 11 bits with a sign; a negative one rounds to tens: no fraction at all.
            const int scale = (typeModifier - 4) & 0x7ff;
            def.scale = std::max(scale & 0x400 ? scale - 0x800 : scale, 0);
        }
        break;
    case kMoney:
        // Read and written through numeric (PgTableStore): its own text form is the server's
        // monetary one ("$1,234.50"), where a comma typed as a decimal mark would group thousands.
        def.type = ftFMTBcd;
        def.scale = 2;
        break;
    case kDate:
    case kTimestamp:
        def.type = ftDateTime;
        break;
    case kVarchar:
    case kBpchar:
        def.type = ftString;
        def.size = CharacterSize(typeModifier);
        break;
    case kBytea:
        // Bytes have no text a clerk could type.
        def.type = ftUnknown;
        def.readOnly = true;
        break;
    default:
        // text, name and every type with a text form of its own (time, uuid, json, ...): edited
        // as text, which the server checks.
        def.type = ftString;
        break;
    }
    return def;
}

Value ValueFromText(unsigned typeOid, const char* text) {
    if (!text) {
        return Value();
    }
    switch (typeOid) {
    case kBool:
        return Value::FromInteger(text[0] == 't' ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10);
        if (errno == 0 && end && *end == '\0') {
            return Value::FromInteger(v);
        }
        return Value::FromText(text);
    }
    case kFloat4:
    case kFloat8: {
        double v = 0;
        const char* last = text + std::strlen(text);
        auto r = std::from_chars(text, last, v);
        if (r.ec == std::errc() && r.ptr == last) {
            return Value::FromReal(v);
        }
        return Value::FromText(text);
    }
    default:
        // numeric stays the server's exact text; dates come as "yyyy-mm-dd[ hh:mm:ss[.ffffff]]"
        // (the connection's DateStyle is ISO), the stored form the SQLite engine keeps too.
        return Value::FromText(text);
    }
}

Param ParamFromValue(const Value& value) {
    switch (value.kind) {
    case Value::Null:
        return std::nullopt;
    case Value::Integer:
        // Also a yes/no value: the server reads 1 and 0 as true and false.
        return std::to_string(value.integer);
    case Value::Real:
        return DisplayText(ftFloat, value);
    case Value::Text:
        return value.text;
    }
    return std::nullopt;
}

} // namespace arsenal::data::pg
