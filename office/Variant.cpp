/*
 * Implements checked access to the value's alternatives, property calls by name, and the texts
 * used in messages. The accessors compare Type() with the wanted kind first and raise through
 * Mismatch, so std::get is reached only with the matching alternative. They do not convert: an
 * integer 1 is refused as a boolean. OlePropertySet and OlePropertyGet take the interface from
 * AsDispatch and then call the object.
 */
#include "office/Variant.h"

#include "office/Dispatch.h"

#include <cstdio>

namespace arsenal::office {

namespace {
[[noreturn]] void Mismatch(VarType want, VarType have) {
    throw EOleException(std::string("Несовпадение типов: ожидалось значение типа ") + VarTypeName(want) +
                            ", получено " + VarTypeName(have),
                        DISP_E_TYPEMISMATCH);
}
} // namespace

Variant Variant::Error(HResult code) {
    Variant v;
    v.value_ = VariantError{code};
    return v;
}

// The kind is tested first because ErrorCode raises for a variant that is not an error.
bool Variant::IsOmitted() const {
    return Type() == VarType::Error && ErrorCode() == DISP_E_PARAMNOTFOUND;
}

int32_t Variant::AsInt32() const {
    if (Type() != VarType::Int32) {
        Mismatch(VarType::Int32, Type());
    }
    return std::get<int32_t>(value_);
}

bool Variant::AsBool() const {
    if (Type() != VarType::Bool) {
        Mismatch(VarType::Bool, Type());
    }
    return std::get<bool>(value_);
}

const std::string& Variant::AsText() const {
    if (Type() != VarType::Text) {
        Mismatch(VarType::Text, Type());
    }
    return std::get<std::string>(value_);
}

const DispatchPtr& Variant::AsDispatch() const {
    // A null interface pointer has the Dispatch kind but counts as a mismatch too, so callers can
    // use the result without a null check.
    if (Type() != VarType::Dispatch || !std::get<DispatchPtr>(value_)) {
        Mismatch(VarType::Dispatch, Type());
    }
    return std::get<DispatchPtr>(value_);
}

HResult Variant::ErrorCode() const {
    if (Type() != VarType::Error) {
        Mismatch(VarType::Error, Type());
    }
    return std::get<VariantError>(value_).code;
}

// Makes two calls into the object: the name is resolved to an id, then the value is put under that
// id. An unknown name raises before anything is put.
void Variant::OlePropertySet(const std::string& name, const Variant& value) const {
    const DispatchPtr& target = AsDispatch();
    DispId id = target->GetIDOfName(name);
    target->Invoke(id, InvokeKind::PropertyPut, {value}, 0);
}

Variant Variant::OlePropertyGet(const std::string& name) const {
    const DispatchPtr& target = AsDispatch();
    DispId id = target->GetIDOfName(name);
    return target->Invoke(id, InvokeKind::PropertyGet, {}, 0);
}

std::string Variant::Describe() const {
    switch (Type()) {
    case VarType::Empty:
        return "<empty>";
    case VarType::Int32:
        return std::to_string(std::get<int32_t>(value_));
    case VarType::Bool:
        return std::get<bool>(value_) ? "True" : "False";
    case VarType::Text:
        return "\"" + std::get<std::string>(value_) + "\"";
    case VarType::Dispatch:
        return "<dispatch>";
    case VarType::Error: {
        char buf[32];
        // The code is signed, so it is cast for the hexadecimal format. Eight digits with the text
        // around them take 19 bytes including the terminator, within the buffer's 32.
        std::snprintf(buf, sizeof buf, "<error 0x%08X>", static_cast<unsigned>(std::get<VariantError>(value_).code));
        return buf;
    }
    }
    return "?";
}

const char* VarTypeName(VarType type) {
    switch (type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Int32:
        return "Integer";
    case VarType::Bool:
        return "Boolean";
    case VarType::Text:
        return "String";
    case VarType::Dispatch:
        return "Dispatch";
    case VarType::Error:
        return "Error";
    }
    return "?";
}

const char* InvokeKindName(InvokeKind kind) {
    switch (kind) {
    case InvokeKind::Method:
        return "call";
    case InvokeKind::PropertyGet:
        return "get";
    case InvokeKind::PropertyPut:
        return "put";
    }
    return "?";
}

// The count must match exactly, and servers call this before they index args. Omitted optional
// arguments count as well, since each travels as a variant.
void RequireArgCount(const std::vector<Variant>& args, size_t count, const std::string& member) {
    if (args.size() != count) {
        throw EOleException("Неверное число аргументов у " + member + ": " + std::to_string(args.size()) + " вместо " +
                                std::to_string(count),
                            DISP_E_BADPARAMCOUNT);
    }
}

} // namespace arsenal::office
