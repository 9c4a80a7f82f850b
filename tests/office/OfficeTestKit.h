#pragma once
// A headless LibreOffice of the test's own: a profile in a temporary folder, a pipe of its own,
// started through the Calc server (the program's own start logic) registered for Excel's class,
// and ended with everything it started when the kit goes. Also makes workbooks and reads them back.

#include "office/calc/CalcServer.h"
#include "office/calc/UnoOffice.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace arsenal::office::testkit {

using CellMap = std::map<std::pair<int32_t, int32_t>, std::string>; // (row, column) from 1 -> text

class TestOffice {
public:
    TestOffice();
    ~TestOffice();
    TestOffice(const TestOffice&) = delete;
    TestOffice& operator=(const TestOffice&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& PipeName() const { return pipe_; }
    const std::shared_ptr<CalcServer>& Server() const { return server_; }
    // Registers the kit's office for Excel's class (again, after a test put another server there).
    void RegisterForExcel();

    // Saves a new workbook under path with the filter ("Calc Office Open XML", "calc8", ...),
    // its first sheet holding the cells (and protected, when asked), and closes it.
    void MakeWorkbook(const std::string& path, const char* filterName, const CellMap& cells, bool protectSheet = false);

    // Loads the file hidden through the kit's own connection, as another client of the office would.
    css::uno::Reference<css::lang::XComponent> LoadHidden(const std::string& path);

    // The open document loaded from path, or an empty reference.
    css::uno::Reference<css::frame::XModel> FindOpen(const std::string& path);
    int OpenDocumentCount();

    // The active sheet of an open document.
    static css::uno::Reference<css::sheet::XSpreadsheet> ActiveSheet(const css::uno::Reference<css::frame::XModel>& m);

    // The text a cell shows, (row, column) counted from 1.
    static std::string Text(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, int32_t row, int32_t column);

    // Forgets the connection, for when the office was killed and another started on the same pipe.
    void Reconnect() { context_.clear(); }

private:
    css::uno::Reference<css::uno::XComponentContext> Context();
    void EndAll();

    std::string folder_;
    std::string pipe_;
    std::shared_ptr<CalcServer> server_;
    css::uno::Reference<css::uno::XComponentContext> context_;
};

} // namespace arsenal::office::testkit
