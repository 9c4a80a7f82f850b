#pragma once
// One connection of the Calc server to an office: the workbooks opened through it, the active
// sheet, and the cell writes held back to go in as bulk range writes. Held writes are sent before
// anything that needs the office's answer, before Visible, before any error of a call is raised
// and when the client asks (SendHeldWrites): every cell written before a failing one is then in
// the sheet, and a cell the sheet refuses is named in Russian, with nothing after it sent. When
// the workbook is shown, the columns written into are as wide as their contents need.

#include "office/Variant.h"
#include "office/calc/CellWriteQueue.h"
#include "office/calc/ColumnWidths.h"
#include "office/calc/UnoOffice.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <map>
#include <string>
#include <vector>

namespace arsenal::office {

class CalcConnection {
public:
    explicit CalcConnection(css::uno::Reference<css::uno::XComponentContext> office);
    ~CalcConnection();
    CalcConnection(const CalcConnection&) = delete;
    CalcConnection& operator=(const CalcConnection&) = delete;

    // Once the office has gone away every object of this connection is dead.
    void MarkGone() { gone_ = true; }
    bool Gone() const { return gone_; }
    // Asks the office whether it is still there: one closed or killed since the last call fails
    // at once on the pipe, and is then gone.
    bool Answers();

    // The workbook open in the office already is taken as it stands (as Excel does) rather than
    // loaded twice, unless the office holds it read-only; else it is loaded. Its active sheet
    // becomes the one the cells address.
    void Open(const std::string& path);
    // The index of the active sheet; raises when no workbook is open.
    int ActiveSheet() const;
    // Raises for a cell outside the sheet, naming it.
    void CheckAddress(int sheet, int32_t row, int32_t column) const;

    void Write(int sheet, int32_t row, int32_t column, const Variant& value);
    std::string Read(int sheet, int32_t row, int32_t column);
    // Sends the held writes; raises the first failure among them.
    void SendHeldWrites();

    void SetScreenUpdating(bool on);
    bool ScreenUpdating() const { return screenUpdating_; }
    // Shows the workbook's window and brings it to the front, also when it is shown already; the
    // columns text was written into since they were last shown are first made as wide as their
    // contents need, up to a cap (ColumnWidths.h).
    void SetVisible(bool on);
    bool Visible() const { return visible_; }
    void Quit();

private:
    struct Sheet {
        css::uno::Reference<css::frame::XModel> document;
        css::uno::Reference<css::sheet::XSpreadsheet> sheet;
        std::string path;
        std::string name;
        int32_t maxRow;
        int32_t maxColumn;
        bool isProtected;
    };

    css::uno::Reference<css::frame::XModel> FindOpen(const std::string& path);
    Sheet ActiveSheetOf(const css::uno::Reference<css::frame::XModel>& document, const std::string& path);
    void SendBlock(const CellBlock& block);
    void FitWrittenColumns();
    void SendOneByOne(const CellBlock& block);
    [[noreturn]] void RaiseRefused(const Sheet& sheet, int32_t row, int32_t column);

    css::uno::Reference<css::uno::XComponentContext> office_;
    css::uno::Reference<css::frame::XComponentLoader> desktop_;
    css::uno::Reference<css::frame::XModel> model_;
    css::uno::Reference<css::frame::XModel> locked_;
    std::vector<Sheet> sheets_;
    std::map<std::string, css::uno::Reference<css::frame::XModel>> opened_; // by absolute path
    CellWriteQueue queue_;
    std::map<int, WrittenColumns> written_; // by sheet: the columns a text went into
    bool screenUpdating_ = true;
    bool visible_ = false;
    bool gone_ = false;
};

} // namespace arsenal::office
