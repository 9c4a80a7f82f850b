/*
 * Keeps one office and one initialized apartment for a whole suite and makes the report's calls
 * for its tests. The office sits in a static field that the cases share, so documents left open by
 * one case are still there in the next. A test takes an application from StoredExx, connects it,
 * opens a workbook and sends cells with Write, while Report makes the whole run from Connect to
 * SetVisible.
 */
#pragma once
// The fixture of the Calc server's suite: one headless office of the suite's own, registered for
// Excel's class before each case, and the report's calls made through TExcelApplication.

#include "OfficeTestKit.h"

#include "office/Apartment.h"
#include "office/ExcelApplication.h"
#include "office/ExcelMembers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace arsenal::office::testkit {

struct Table {
    std::vector<std::string> fields;
    // Each row needs at least as many values as there are fields, because Report indexes it by
    // field number without checking.
    std::vector<std::vector<std::string>> rows;
};

class CalcServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initialized_ = InitializeApartment();
        office_ = new TestOffice();
    }
    static void TearDownTestSuite() {
        // The office goes before the apartment it was created in is closed.
        delete office_;
        office_ = nullptr;
        if (initialized_) {
            UninitializeApartment();
        }
    }
    void SetUp() override { office_->RegisterForExcel(); }

    static std::unique_ptr<TExcelApplication> StoredExx() {
        auto exx = std::make_unique<TExcelApplication>();
        exx->SetConnectKind(ckRunningOrNew);
        exx->SetAutoQuit(false);
        return exx;
    }

    static void Write(TExcelApplication& exx, int32_t row, int32_t column, const std::string& text) {
        exx.Cells().Item(Variant(row), Variant(column)).OlePropertySet("value", Variant(text));
    }

    // The report's calls, cell by cell: open, screen updating, clearing, header, data, show.
    static void Report(TExcelApplication& exx, const std::string& path, const Table& table) {
        exx.Connect();
        exx.Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
        exx.SetScreenUpdating(0, true);
        for (int32_t row = 1; row <= 20; ++row) {
            for (int32_t column = 1; column <= 20; ++column) {
                Write(exx, row, column, "");
            }
        }
        for (size_t f = 0; f < table.fields.size(); ++f) {
            Write(exx, 1, static_cast<int32_t>(f + 1), table.fields[f]);
        }
        for (size_t r = 0; r < table.rows.size(); ++r) {
            for (size_t f = 0; f < table.fields.size(); ++f) {
                // Row 1 holds the header, so rows[0] lands in sheet row 2.
                Write(exx, static_cast<int32_t>(r + 2), static_cast<int32_t>(f + 1), table.rows[r][f]);
            }
        }
        exx.SetVisible(0, true);
    }

    static inline TestOffice* office_ = nullptr;
    static inline bool initialized_ = false;
};

} // namespace arsenal::office::testkit
