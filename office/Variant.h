#pragma once
// The automation variant: what a dispatch call takes and gives. Only the kinds the report needs:
// empty, 32-bit integer, boolean, text (UTF-8), dispatch interface and error (an HRESULT). An
// omitted optional argument is the error variant holding DISP_E_PARAMNOTFOUND.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace arsenal::office {

class DispatchInterface;
using DispatchPtr = std::shared_ptr<DispatchInterface>;
using HResult = int32_t;

constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003u);
constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<HResult>(0x80020004u);
constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005u);
constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006u);
constexpr HResult DISP_E_EXCEPTION = static_cast<HResult>(0x80020009u);
constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000Eu);
constexpr HResult REGDB_E_CLASSNOTREG = static_cast<HResult>(0x80040154u);
constexpr HResult CO_E_NOTINITIALIZED = static_cast<HResult>(0x800401F0u);
constexpr HResult RPC_E_DISCONNECTED = static_cast<HResult>(0x80010108u); // the server has gone away

enum class VarType { Empty, Int32, Bool, Text, Dispatch, Error };

struct VariantError {
    HResult code;
    bool operator==(const VariantError& other) const { return code == other.code; }
};

class Variant {
public:
    Variant() = default;
    explicit Variant(int32_t value) : value_(value) {}
    explicit Variant(bool value) : value_(value) {}
    explicit Variant(std::string value) : value_(std::move(value)) {}
    explicit Variant(const char* value) : value_(std::string(value)) {}
    explicit Variant(DispatchPtr value) : value_(std::move(value)) {}

    static Variant Error(HResult code);
    // The marker for an optional argument that is not given.
    static Variant Omitted() { return Error(DISP_E_PARAMNOTFOUND); }

    VarType Type() const { return static_cast<VarType>(value_.index()); }
    bool IsEmpty() const { return Type() == VarType::Empty; }
    bool IsOmitted() const;

    // Each accessor raises EOleException (DISP_E_TYPEMISMATCH) for a variant of another kind.
    int32_t AsInt32() const;
    bool AsBool() const;
    const std::string& AsText() const;
    const DispatchPtr& AsDispatch() const;
    HResult ErrorCode() const;

    // Puts a property of the dispatch interface this variant holds, the member looked up by name.
    void OlePropertySet(const std::string& name, const Variant& value) const;
    Variant OlePropertyGet(const std::string& name) const;

    // A short readable form, e.g. 7, True, "text", <dispatch>, <error 0x80020004>.
    std::string Describe() const;

    bool operator==(const Variant& other) const { return value_ == other.value_; }
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, int32_t, bool, std::string, DispatchPtr, VariantError> value_;
};

const char* VarTypeName(VarType type);

} // namespace arsenal::office
