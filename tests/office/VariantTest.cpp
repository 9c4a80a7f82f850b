/*
 * Checks that a Variant keeps the kind it was made with and is read back only as that kind.
 * Reading it as another kind raises a type mismatch instead of converting. Comparison follows the
 * same rule, and an omitted argument is an error value with one particular code.
 */
#include "office/Variant.h"
#include "office/Dispatch.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arsenal::office;

TEST(Variant, HoldsEachKindAndRefusesTheOthers) {
    struct Case {
        Variant value;
        VarType type;
    };
    const Case cases[] = {
        {Variant(), VarType::Empty},        {Variant(int32_t{-7}), VarType::Int32}, {Variant(true), VarType::Bool},
        {Variant("Оружие"), VarType::Text}, {Variant::Omitted(), VarType::Error},
    };
    const std::pair<VarType, std::function<void(const Variant&)>> accessors[] = {
        {VarType::Int32, [](const Variant& v) { v.AsInt32(); }},
        {VarType::Bool, [](const Variant& v) { v.AsBool(); }},
        {VarType::Text, [](const Variant& v) { v.AsText(); }},
        {VarType::Dispatch, [](const Variant& v) { v.AsDispatch(); }},
        {VarType::Error, [](const Variant& v) { v.ErrorCode(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.Type(), c.type) << c.value.Describe();
        // Five values meet five accessors, 25 reads in all. Only four may succeed: the empty value
        // matches no accessor, and no value in the table holds a dispatch.
        for (const auto& [type, access] : accessors) {
            if (type == c.type) {
                EXPECT_NO_THROW(access(c.value)) << c.value.Describe();
            } else {
                try {
                    access(c.value);
                    ADD_FAILURE() << c.value.Describe() << " read as " << VarTypeName(type);
                } catch (const EOleException& e) {
                    EXPECT_EQ(e.ErrorCode(), DISP_E_TYPEMISMATCH);
                }
            }
        }
    }
}

TEST(Variant, OmittedArgumentIsTheParamNotFoundError) {
    Variant omitted = Variant::Omitted();
    EXPECT_TRUE(omitted.IsOmitted());
    EXPECT_EQ(omitted.ErrorCode(), DISP_E_PARAMNOTFOUND);
    // The code has its top bit set and is negative as a signed 32-bit number, so it is compared as
    // unsigned.
    EXPECT_EQ(static_cast<uint32_t>(omitted.ErrorCode()), 0x80020004u);
    // Only that one code means "omitted"; another error or an empty value does not.
    EXPECT_FALSE(Variant::Error(DISP_E_TYPEMISMATCH).IsOmitted());
    EXPECT_FALSE(Variant().IsOmitted());
    EXPECT_EQ(omitted.Describe(), "<error 0x80020004>");
}

TEST(Variant, ValuesCompareByKindAndContent) {
    EXPECT_EQ(Variant("1"), Variant(std::string("1")));
    EXPECT_NE(Variant("1"), Variant(int32_t{1}));
    // No number is made of the bool, although 1 == true holds in plain C++.
    EXPECT_NE(Variant(int32_t{1}), Variant(true));
    EXPECT_NE(Variant(), Variant(""));
}

TEST(Variant, EmptyDispatchIsNotADispatch) {
    // A null pointer may be wrapped, but reading it raises, so callers of AsDispatch do not get
    // null from it.
    EXPECT_THROW(Variant(DispatchPtr()).AsDispatch(), EOleException);
    EXPECT_THROW(Variant("text").OlePropertySet("value", Variant("x")), EOleException);
}
