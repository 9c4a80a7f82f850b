// report ROWS: makes a table of ROWS rows and 5 fields, writes it into a workbook in a headless
// LibreOffice with the report's calls (the 20 x 20 clearing, the header, the rows, cell by cell
// through TExcelApplication, then Visible), and in the same run writes the header and the rows
// into another sheet with one bulk range write. report_s runs from the first cell write to the
// end of Visible; connecting and opening the workbook are timed apart (open_s), since the bulk
// write has no such step. Last line: report_s=... bulk_s=... ratio=... cells=...

#include "OfficeTestKit.h"

#include "office/Apartment.h"
#include "office/ExcelApplication.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace arsenal::office;
using arsenal::office::testkit::TestOffice;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Write(TExcelApplication& exx, int32_t row, int32_t column, const std::string& text) {
    exx.Cells().Item(Variant(row), Variant(column)).OlePropertySet("value", Variant(text));
}

} // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (rows < 0) {
        std::fprintf(stderr, "usage: report ROWS\n");
        return 2;
    }
    const int fields = 5;
    std::vector<std::string> names = {"ID", "FIO", "Dolzhnost", "Telefon", "Adress"};
    std::vector<std::vector<std::string>> table(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        table[r] = {std::to_string(r + 1), "Сотрудник " + std::to_string(r + 1), "охранник",
                    "+7 900 " + std::to_string(1000000 + r), "ул. Ленина, д. " + std::to_string(r % 200)};
    }

    InitializeApartment();
    TestOffice office;
    const std::string path = office.Folder() + "/report.ods";
    office.MakeWorkbook(path, "calc8", {});

    auto start = std::chrono::steady_clock::now();
    long cells = 0;
    double openSeconds = 0;
    double reportSeconds = 0;
    {
        TExcelApplication exx;
        exx.SetConnectKind(ckRunningOrNew);
        exx.SetAutoQuit(false);
        exx.Connect();
        exx.Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
        openSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        exx.SetScreenUpdating(0, true);
        for (int32_t row = 1; row <= 20; ++row) {
            for (int32_t column = 1; column <= 20; ++column, ++cells) {
                Write(exx, row, column, "");
            }
        }
        for (int32_t column = 1; column <= fields; ++column, ++cells) {
            Write(exx, 1, column, names[column - 1]);
        }
        for (int32_t row = 1; row <= rows; ++row) {
            for (int32_t column = 1; column <= fields; ++column, ++cells) {
                Write(exx, row + 1, column, table[row - 1][column - 1]);
            }
        }
        if (rows == 0) {
            Write(exx, 2, 1, "");
            ++cells;
        }
        exx.SetVisible(0, true);
        reportSeconds = Seconds(start);
    }

    Reference<css::sheet::XSpreadsheetDocument> document(office.FindOpen(path), UNO_QUERY_THROW);
    Reference<css::sheet::XSpreadsheets> sheets = document->getSheets();
    sheets->insertNewByName("Bulk", 1);
    Reference<css::container::XIndexAccess> byIndex(sheets, UNO_QUERY_THROW);
    Reference<css::sheet::XSpreadsheet> bulk(byIndex->getByIndex(1), UNO_QUERY_THROW);

    start = std::chrono::steady_clock::now();
    const int32_t height = rows + 1;
    Sequence<Sequence<Any>> data(height);
    for (int32_t r = 0; r < height; ++r) {
        data.getArray()[r].realloc(fields);
        Any* line = data.getArray()[r].getArray();
        for (int32_t c = 0; c < fields; ++c) {
            line[c] <<= uno::ToOUString(r == 0 ? names[c] : table[r - 1][c]);
        }
    }
    Reference<css::sheet::XCellRangeData>(bulk->getCellRangeByPosition(0, 0, fields - 1, height - 1), UNO_QUERY_THROW)
        ->setDataArray(data);
    double bulkSeconds = Seconds(start);

    std::printf("rows=%d fields=%d open_s=%.3f bulk_cells=%d\n", rows, fields, openSeconds, height * fields);
    std::printf("report_s=%.3f bulk_s=%.3f ratio=%.2f cells=%ld\n", reportSeconds, bulkSeconds,
                bulkSeconds > 0 ? reportSeconds / bulkSeconds : 0.0, cells);
    return 0;
}
