// The one comparison of names every layer uses: tables, fields, parameters, connection-string
// keys and automation members.

#include "core/Names.h"

#include <gtest/gtest.h>

using arsenal::FoldCase;
using arsenal::SameName;

TEST(Names, CaseFoldingCoversLatinAndCyrillic) {
    EXPECT_EQ(FoldCase("ABC Иванов ЁЛКА Ђ"), "abc иванов ёлка ђ");
    EXPECT_TRUE(SameName("Sotrudniki", "SOTRUDNIKI"));
    EXPECT_TRUE(SameName("№_Identifick", "№_IDENTIFICK"));
    EXPECT_TRUE(SameName("Сотрудники", "сОТРУДНИКИ"));
    EXPECT_FALSE(SameName("Ёлка", "Елка"));
}

TEST(Names, OnlyWholeNamesMatch) {
    EXPECT_TRUE(SameName("Workbooks", "workBOOKS"));
    EXPECT_FALSE(SameName("Workbook", "Workbooks"));
    EXPECT_FALSE(SameName("", "a"));
    EXPECT_TRUE(SameName("", ""));
    EXPECT_FALSE(SameName("Cells", "Cel1s"));
}
