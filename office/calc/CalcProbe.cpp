/*
 * Drives a running office over UNO from the outside: builds workbooks, looks up open documents by
 * path and reads back their cells, windows and column widths. Calls reach the office through
 * Connected, which connects on first use and keeps the context and desktop until Reconnect drops
 * them. Methods that inspect a document look it up anew on each call, then go through its
 * controller to the active sheet or to its frame for the window. A UNO exception becomes a
 * std::runtime_error saying what was attempted, except in LoadHidden, where a failed load is an
 * answer. Cell positions counted from 1 become UNO's from 0, column first.
 */
#include "office/calc/CalcProbe.h"

#include "office/calc/FileUrl.h"
#include "office/calc/UnoOffice.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XArrayFormulaRange.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XProtectable.hpp>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace arsenal::office {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

// Defined here so that the header names no UNO type. The desktop is obtained from the context, so
// both are replaced together.
struct CalcProbe::Office {
    Reference<css::uno::XComponentContext> context;
    Reference<css::frame::XComponentLoader> desktop;
};

namespace {

// Being noreturn, it lets the handlers of methods with a result end here without a return
// statement.
[[noreturn]] void Fail(const std::string& what, const css::uno::Exception& e) {
    throw std::runtime_error(what + ": " + uno::Message(e));
}

// The sequence copies the property, so the local may go out of scope.
Sequence<css::beans::PropertyValue> Hidden() {
    css::beans::PropertyValue hidden = uno::Property("Hidden", Any(true));
    return Sequence<css::beans::PropertyValue>(&hidden, 1);
}

// The active sheet belongs to the view, not the document, so this goes through the controller. A
// document without a controller, or one whose controller is no spreadsheet view, raises a UNO
// exception, which the callers turn into their own message.
Reference<css::sheet::XSpreadsheet> ActiveSheet(const Reference<css::frame::XModel>& document) {
    Reference<css::sheet::XSpreadsheetView> view(document->getCurrentController(), UNO_QUERY_THROW);
    return view->getActiveSheet();
}

// A formula counts as Formula whatever it yields: "=1+2" shows 3 but is not a Number.
CellKind KindOf(css::table::CellContentType type) {
    switch (type) {
    case css::table::CellContentType_VALUE:
        return CellKind::Number;
    case css::table::CellContentType_TEXT:
        return CellKind::Text;
    case css::table::CellContentType_FORMULA:
        return CellKind::Formula;
    default:
        return CellKind::Empty;
    }
}

// The order matters: single cells of an array formula cannot be changed on their own, and a
// protected sheet refuses edits to locked cells, so the cells go in first, then the array, and
// protection comes last.
void FillSheet(const Reference<css::sheet::XSpreadsheet>& sheet, const WorkbookSpec& book) {
    for (const auto& [at, text] : book.cells) {
        // The key is (row, column) from 1, while UNO takes (column, row) from 0: key (5, 3), cell
        // C5, becomes position (2, 4). setFormula interprets the text as input, so "12" becomes a
        // number.
        sheet->getCellByPosition(at.second - 1, at.first - 1)->setFormula(uno::ToOUString(text));
    }
    if (!book.arrayRange.empty()) {
        Reference<css::sheet::XArrayFormulaRange>(sheet->getCellRangeByName(uno::ToOUString(book.arrayRange)),
                                                  UNO_QUERY_THROW)
            ->setArrayFormula(uno::ToOUString(book.arrayFormula));
    }
    if (book.protectSheet) {
        Reference<css::util::XProtectable>(sheet, UNO_QUERY_THROW)->protect(OUString());
    }
}

} // namespace

// Nothing is connected yet, so a probe can be made before its office runs.
CalcProbe::CalcProbe(std::string pipeName) : pipeName_(std::move(pipeName)) {}
// Must stay in this file: unique_ptr can only delete Office where the type is complete.
CalcProbe::~CalcProbe() = default;

// The connection is built in a local and moved into office_ only when complete, so after a failure
// office_ is still null and the next call tries afresh.
CalcProbe::Office& CalcProbe::Connected() {
    if (!office_) {
        auto office = std::make_unique<Office>();
        // An office started on a new profile may end and start again once, right after it first
        // answered: a bridge disposed then is asked again for a while before it counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Only an exception is retried, every 200 ms. An empty context leaves the loop at once and
        // is reported below. The deadline is looked at after a failed try, so a slow call may run
        // past the 30 seconds.
        for (;;) {
            try {
                office->context = uno::ConnectToOffice(pipeName_);
                if (office->context.is()) {
                    office->desktop = uno::Desktop(office->context);
                }
                break;
            } catch (const css::uno::Exception& e) {
                if (std::chrono::steady_clock::now() > deadline) {
                    Fail("the office on " + pipeName_ + " does not answer", e);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        // Catches both an empty context, for which no desktop was asked, and an empty desktop.
        if (!office->desktop.is()) {
            throw std::runtime_error("no office answers on " + pipeName_);
        }
        office_ = std::move(office);
    }
    return *office_;
}

// Only lets the old references go; the next call that needs the office connects again on the same
// pipe name.
void CalcProbe::Reconnect() {
    office_.reset();
}

namespace {

// Finds but never loads: a path that is not open is an error. That error is no UNO exception, so
// it passes through the callers' handlers with its text unchanged.
Reference<css::frame::XModel> Open(const Reference<css::frame::XComponentLoader>& desktop, const std::string& path) {
    Reference<css::frame::XModel> document = uno::FindDocument(desktop, path);
    if (!document.is()) {
        throw std::runtime_error("no document of the office is loaded from " + path);
    }
    return document;
}

} // namespace

void CalcProbe::MakeWorkbook(const std::string& path, const WorkbookSpec& book) {
    try {
        // The factory URL gives a new empty spreadsheet and "_blank" a frame of its own, so no
        // document already open is replaced.
        Reference<css::lang::XComponent> document =
            Connected().desktop->loadComponentFromURL("private:factory/scalc", "_blank", 0, Hidden());
        Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
        FillSheet(ActiveSheet(model), book);
        // This is a setting of the document, saved within it, so it has to be set before the store
        // below.
        if (book.loadReadOnly) {
            Reference<css::beans::XPropertySet> settings(
                Reference<css::lang::XMultiServiceFactory>(document, UNO_QUERY_THROW)
                    ->createInstance("com.sun.star.document.Settings"),
                UNO_QUERY_THROW);
            settings->setPropertyValue("LoadReadonly", Any(true));
        }
        // FilterName decides the file format. The password is added only when there is one, so
        // other files are stored without that property.
        std::vector<css::beans::PropertyValue> store = {uno::Property("FilterName", Any(uno::ToOUString(book.filter)))};
        if (!book.password.empty()) {
            store.push_back(uno::Property("Password", Any(uno::ToOUString(book.password))));
        }
        // storeToURL writes a copy and leaves the document itself without a location, which is
        // enough as it is closed next.
        Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
            ->storeToURL(uno::ToOUString(FileUrlFromPath(path)),
                         Sequence<css::beans::PropertyValue>(store.data(), static_cast<sal_Int32>(store.size())));
        // With true, whoever vetoes the close takes over the duty of closing the document later.
        Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
    } catch (const css::uno::Exception& e) {
        Fail("cannot make the workbook " + path, e);
    }
}

// A load that raises and one that returns nothing both give false. An office that cannot be
// reached still raises, because Connected throws a std::runtime_error, which this handler does not
// catch.
bool CalcProbe::LoadHidden(const std::string& path, bool readOnly) {
    // The length 2 passed with this array below must follow any change to it.
    const css::beans::PropertyValue properties[] = {uno::Property("Hidden", Any(true)),
                                                    uno::Property("ReadOnly", Any(readOnly))};
    try {
        return Connected()
            .desktop
            ->loadComponentFromURL(uno::ToOUString(FileUrlFromPath(path)), "_blank", 0,
                                   Sequence<css::beans::PropertyValue>(properties, 2))
            .is();
    } catch (const css::uno::Exception&) {
        return false;
    }
}

void CalcProbe::Show(const std::string& path) {
    try {
        Open(Connected().desktop, path)->getCurrentController()->getFrame()->getContainerWindow()->setVisible(true);
    } catch (const css::uno::Exception& e) {
        Fail("cannot show the window of " + path, e);
    }
}

// Asks FindDocument directly rather than Open, since a document that is not there is an answer
// here and not an error.
bool CalcProbe::IsOpen(const std::string& path) {
    try {
        return uno::FindDocument(Connected().desktop, path).is();
    } catch (const css::uno::Exception& e) {
        Fail("cannot look for " + path, e);
    }
}

// The desktop offers its components only as an enumeration, so they are counted by walking it.
// Documents of other kinds count too, and so do hidden ones.
int CalcProbe::OpenDocumentCount() {
    try {
        Reference<css::container::XEnumeration> all =
            Reference<css::frame::XDesktop>(Connected().desktop, UNO_QUERY_THROW)->getComponents()->createEnumeration();
        int count = 0;
        for (; all->hasMoreElements(); ++count) {
            // The element is not needed, but taking it is what moves the enumeration on; without
            // this the loop would not end.
            all->nextElement();
        }
        return count;
    } catch (const css::uno::Exception& e) {
        Fail("cannot count the open documents", e);
    }
}

bool CalcProbe::IsSpreadsheet(const std::string& path) {
    try {
        // UNO_QUERY yields an empty reference where UNO_QUERY_THROW would raise, so a text
        // document gives false. A path that is not open still raises.
        return Reference<css::sheet::XSpreadsheetDocument>(Open(Connected().desktop, path), UNO_QUERY).is();
    } catch (const css::uno::Exception& e) {
        Fail("cannot look at " + path, e);
    }
}

bool CalcProbe::Modified(const std::string& path) {
    try {
        return Reference<css::util::XModifiable>(Open(Connected().desktop, path), UNO_QUERY_THROW)->isModified();
    } catch (const css::uno::Exception& e) {
        Fail("cannot look at " + path, e);
    }
}

bool CalcProbe::Visible(const std::string& path) {
    try {
        Reference<css::frame::XFrame> frame = Open(Connected().desktop, path)->getCurrentController()->getFrame();
        // XWindow can only set visibility; asking for it needs XWindow2.
        return Reference<css::awt::XWindow2>(frame->getContainerWindow(), UNO_QUERY_THROW)->isVisible();
    } catch (const css::uno::Exception& e) {
        Fail("cannot look at the window of " + path, e);
    }
}

bool CalcProbe::InFront(const std::string& path) {
    try {
        Reference<css::frame::XFrame> frame = Open(Connected().desktop, path)->getCurrentController()->getFrame();
        Reference<css::frame::XFramesSupplier> desktop(Connected().desktop, UNO_QUERY_THROW);
        // Both must hold: the desktop's record of its active frame, and the window itself saying
        // it is active. Comparing references compares the objects' identity, not the interface
        // each was reached through.
        return desktop->getActiveFrame() == frame &&
               Reference<css::awt::XWindow2>(frame->getContainerWindow(), UNO_QUERY_THROW)->isActive();
    } catch (const css::uno::Exception& e) {
        Fail("cannot look at the window of " + path, e);
    }
}

void CalcProbe::Close(const std::string& path) {
    try {
        Reference<css::util::XCloseable>(Open(Connected().desktop, path), UNO_QUERY_THROW)->close(true);
    } catch (const css::uno::Exception& e) {
        Fail("cannot close " + path, e);
    }
}

// Asks the office cell by cell, so the time grows with rows times columns; meant for small areas.
// Neither count may be negative. A cell holding "=1+2" comes back as text "3" with kind Formula.
std::vector<std::vector<CellState>> CalcProbe::Cells(const std::string& path, int32_t rows, int32_t columns) {
    try {
        Reference<css::sheet::XSpreadsheet> sheet = ActiveSheet(Open(Connected().desktop, path));
        std::vector<std::vector<CellState>> cells(static_cast<size_t>(rows));
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                Reference<css::table::XCell> cell = sheet->getCellByPosition(c, r);
                cells[static_cast<size_t>(r)].push_back(
                    {uno::ToUtf8(Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->getString()),
                     KindOf(cell->getType())});
            }
        }
        return cells;
    } catch (const css::uno::Exception& e) {
        Fail("cannot read the sheet of " + path, e);
    }
}

// Row 5, column 3 is read at position (2, 4), the cell C5.
std::string CalcProbe::Text(const std::string& path, int32_t row, int32_t column) {
    try {
        Reference<css::sheet::XSpreadsheet> sheet = ActiveSheet(Open(Connected().desktop, path));
        return uno::ToUtf8(
            Reference<css::text::XTextRange>(sheet->getCellByPosition(column - 1, row - 1), UNO_QUERY_THROW)
                ->getString());
    } catch (const css::uno::Exception& e) {
        Fail("cannot read the sheet of " + path, e);
    }
}

std::vector<int32_t> CalcProbe::ColumnWidths(const std::string& path, int32_t columns, bool optimal) {
    try {
        Reference<css::sheet::XSpreadsheet> sheet = ActiveSheet(Open(Connected().desktop, path));
        Reference<css::table::XTableColumns> all =
            Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getColumns();
        std::vector<int32_t> widths;
        for (int32_t c = 0; c < columns; ++c) {
            Reference<css::beans::XPropertySet> column(all->getByIndex(c), UNO_QUERY_THROW);
            // This changes the open document, and must come before Width is read for the new width
            // to be returned.
            if (optimal) {
                column->setPropertyValue("OptimalWidth", css::uno::Any(true));
            }
            // The extraction leaves the variable alone when the value does not fit its type, so
            // such a width would be reported as 0.
            sal_Int32 width = 0;
            column->getPropertyValue("Width") >>= width;
            widths.push_back(width);
        }
        return widths;
    } catch (const css::uno::Exception& e) {
        Fail("cannot read the columns of " + path, e);
    }
}

void CalcProbe::WriteNewSheet(const std::string& path, const std::string& sheetName,
                              const std::vector<std::vector<std::string>>& rows) {
    // With no rows there is no first row to take the width from and no range to address, so no
    // sheet is added either.
    if (rows.empty()) {
        return;
    }
    try {
        Reference<css::sheet::XSpreadsheets> sheets =
            Reference<css::sheet::XSpreadsheetDocument>(Open(Connected().desktop, path), UNO_QUERY_THROW)->getSheets();
        Reference<css::container::XIndexAccess> byIndex(sheets, UNO_QUERY_THROW);
        // The count is the index after the last sheet: with three sheets at 0 to 2 the new one
        // goes to 3, and is fetched from there below.
        const sal_Int16 position = static_cast<sal_Int16>(byIndex->getCount());
        sheets->insertNewByName(uno::ToOUString(sheetName), position);
        Reference<css::sheet::XSpreadsheet> sheet(byIndex->getByIndex(position), UNO_QUERY_THROW);
        // The first row sets the width and needs at least one text. Later rows must be at least as
        // long; what they hold beyond that width is left out.
        const auto columns = static_cast<sal_Int32>(rows.front().size());
        Sequence<Sequence<Any>> data(static_cast<sal_Int32>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            Sequence<Any>& line = data.getArray()[r];
            line.realloc(columns);
            for (sal_Int32 c = 0; c < columns; ++c) {
                // A string handed over as data stays text: "12" does not become a number, unlike
                // in FillSheet.
                line.getArray()[c] <<= uno::ToOUString(rows[r][static_cast<size_t>(c)]);
            }
        }
        // setDataArray demands data of exactly the range's size. The end positions are inclusive,
        // hence the minus ones: 3 rows of 4 texts fill (0, 0) to column 3, row 2, which is A1:D3.
        Reference<css::sheet::XCellRangeData>(
            sheet->getCellRangeByPosition(0, 0, columns - 1, static_cast<sal_Int32>(rows.size()) - 1), UNO_QUERY_THROW)
            ->setDataArray(data);
    } catch (const css::uno::Exception& e) {
        Fail("cannot write a sheet into " + path, e);
    }
}

} // namespace arsenal::office
