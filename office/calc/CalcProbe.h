#pragma once
// Another client of the office that serves the spreadsheet: it makes workbooks of each kind and
// reads back what an open document holds and how it is shown, so that the tests and benchmarks
// check the office without UNO headers of their own. The program links it nowhere. Failures are
// std::runtime_error naming the file.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::office {

using CellTexts = std::map<std::pair<int32_t, int32_t>, std::string>; // (row, column) from 1 -> text

// What a workbook made for a test holds: its first sheet's cells, and how it is protected.
struct WorkbookSpec {
    WorkbookSpec() = default;
    WorkbookSpec(std::string filterName, CellTexts texts = {})
        : filter(std::move(filterName)), cells(std::move(texts)) {}
    WorkbookSpec& ProtectSheet() {
        protectSheet = true;
        return *this;
    }
    WorkbookSpec& Password(std::string text) {
        password = std::move(text);
        return *this;
    }
    WorkbookSpec& LoadReadOnly() {
        loadReadOnly = true;
        return *this;
    }
    WorkbookSpec& ArrayFormula(std::string range, std::string formula) {
        arrayRange = std::move(range);
        arrayFormula = std::move(formula);
        return *this;
    }

    std::string filter = "calc8"; // the export filter: "calc8", "Calc Office Open XML", "MS Excel 97", ...
    CellTexts cells;              // each as typed: "=1+2" is a formula
    bool protectSheet = false;    // the sheet protected, without a password
    std::string password;         // when set, the file is saved encrypted with it
    bool loadReadOnly = false;    // saved to be opened read-only
    std::string arrayRange;       // when set ("C5:D6"), that block holds arrayFormula as one array formula
    std::string arrayFormula;
};

enum class CellKind { Empty, Number, Text, Formula };

struct CellState {
    std::string text; // as the cell shows it
    CellKind kind;
};

class CalcProbe {
public:
    explicit CalcProbe(std::string pipeName);
    ~CalcProbe();
    CalcProbe(const CalcProbe&) = delete;
    CalcProbe& operator=(const CalcProbe&) = delete;

    const std::string& PipeName() const { return pipeName_; }

    // Saves a new workbook under path and closes it.
    void MakeWorkbook(const std::string& path, const WorkbookSpec& book);
    // Loads the file hidden (and read-only, when asked), as another client of the office would;
    // false when no document comes.
    bool LoadHidden(const std::string& path, bool readOnly = false);
    // Shows the open document's window, as the user's own would be.
    void Show(const std::string& path);

    bool IsOpen(const std::string& path);
    int OpenDocumentCount();
    bool IsSpreadsheet(const std::string& path);
    bool Modified(const std::string& path);
    // Whether its window is shown; whether it is the office's active window, in front of the others.
    bool Visible(const std::string& path);
    bool InFront(const std::string& path);
    // Closes the open document without saving it.
    void Close(const std::string& path);

    // The cells of the open workbook's active sheet, `rows` x `columns` from A1 ([0][0] is A1).
    std::vector<std::vector<CellState>> Cells(const std::string& path, int32_t rows, int32_t columns);
    // One cell's text, (row, column) counted from 1.
    std::string Text(const std::string& path, int32_t row, int32_t column);
    // The widths of the active sheet's first `columns` columns, in hundredths of a millimetre;
    // `optimal`: those Calc itself finds for their contents, the columns set to them.
    std::vector<int32_t> ColumnWidths(const std::string& path, int32_t columns, bool optimal = false);

    // Writes the rows into a new sheet of the open workbook with one bulk range write, from A1.
    void WriteNewSheet(const std::string& path, const std::string& sheetName,
                       const std::vector<std::vector<std::string>>& rows);

    // Forgets the connection, for when the office was killed and another started on the same pipe.
    void Reconnect();

private:
    struct Office;
    std::string pipeName_;
    std::unique_ptr<Office> office_;
    Office& Connected();
};

} // namespace arsenal::office
