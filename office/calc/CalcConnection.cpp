/*
 * Carries cell writes, reads and window changes from the dispatch side to LibreOffice over UNO.
 * Open finds or loads a workbook and appends its active sheet to a list, and the other calls name
 * a sheet by its index there. Write only queues a cell; SendHeldWrites later groups the queue into
 * rectangular blocks and sends each with one call, falling back to single cells when a block is
 * refused. Reading, opening, changing visibility or screen updating, and quitting send the queue
 * first, so the office sees calls in the order they were made.
 */
#include "office/calc/CalcConnection.h"

#include "office/Dispatch.h"
#include "office/calc/CalcErrors.h"
#include "office/calc/TextWidth.h"
#include "office/calc/WorkbookLoad.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/util/XProtectable.hpp>

#include <algorithm>
#include <filesystem>

namespace arsenal::office {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// Writes held back beyond this many are sent at once, so memory stays bounded on a long report.
constexpr size_t kMaxHeldWrites = 262144;

// Gives the two forms a cell range's data array takes, text or double. An empty variant becomes an
// empty string, which clears the cell, the integer 7 becomes 7.0 and True becomes 1.0. Errors,
// omitted arguments and objects are refused.
Any ToAny(const Variant& value) {
    switch (value.Type()) {
    case VarType::Empty:
        return Any(OUString());
    case VarType::Text:
        return Any(uno::ToOUString(value.AsText()));
    case VarType::Int32:
        return Any(static_cast<double>(value.AsInt32()));
    case VarType::Bool:
        return Any(value.AsBool() ? 1.0 : 0.0);
    default:
        throw EOleException(std::string("Range.Value: значение типа ") + VarTypeName(value.Type()) +
                                " нельзя записать в ячейку",
                            DISP_E_TYPEMISMATCH);
    }
}

// Gives one spelling per path, so it can serve as the key of opened_: "a/../b.xlsx" and "b.xlsx"
// both end as the same absolute path. Symbolic links are not resolved.
std::string AbsolutePath(const std::string& path) {
    return std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
}

bool WindowShown(const Reference<css::frame::XModel>& document) {
    Reference<css::awt::XWindow2> window(document->getCurrentController()->getFrame()->getContainerWindow(), UNO_QUERY);
    return window.is() && window->isVisible();
}

// While the blocks go in, the document neither repaints nor fits row heights after each one.
class ActionLock {
public:
    explicit ActionLock(const Reference<css::frame::XModel>& document) {
        try {
            lockable_.set(document, UNO_QUERY);
            if (lockable_.is()) {
                lockable_->addActionLock();
            }
            if (document.is()) {
                document->lockControllers();
                // Set only after lockControllers has returned, so the destructor never unlocks
                // controllers this object did not lock.
                model_ = document;
            }
        } catch (const css::uno::Exception&) {
            // Without the lock the writes are only slower.
        }
    }
    // Releases in the reverse order of locking. Exceptions stop here because the destructor also
    // runs while another error is unwinding, where a second one would end the program.
    ~ActionLock() {
        try {
            if (model_.is()) {
                model_->unlockControllers();
            }
            if (lockable_.is()) {
                lockable_->removeActionLock();
            }
        } catch (const css::uno::Exception&) {
            // The office is gone; the next call reports it.
        }
    }
    ActionLock(const ActionLock&) = delete;
    ActionLock& operator=(const ActionLock&) = delete;

private:
    Reference<css::document::XActionLockable> lockable_;
    Reference<css::frame::XModel> model_;
};

} // namespace

CalcConnection::CalcConnection(Reference<css::uno::XComponentContext> office) : office_(std::move(office)) {
    try {
        desktop_ = uno::Desktop(office_);
    } catch (const css::uno::Exception&) {
        Raise("LibreOffice Calc не дал связаться со своим рабочим столом");
    }
}

// Makes one cheap round trip to the office; the frame it returns does not matter, only that the
// call came back. A failure is remembered in gone_, so later questions are answered without
// another call.
bool CalcConnection::Answers() {
    if (gone_) {
        return false;
    }
    try {
        Reference<css::frame::XDesktop> desktop(desktop_, UNO_QUERY_THROW);
        desktop->getCurrentFrame();
    } catch (const css::uno::Exception&) {
        gone_ = true;
    }
    return !gone_;
}

// Cells still held are sent as a last step, since a caller may drop the connection without any
// call that would have sent them.
CalcConnection::~CalcConnection() {
    try {
        SendHeldWrites();
    } catch (...) {
        // Nothing is left to report it to at this point.
    }
}

// Uses the workbook already open under this path, or loads it, and makes its active sheet the
// target of later calls. A workbook opened by the user is written into where it stands.
void CalcConnection::Open(const std::string& path) {
    SendHeldWrites();
    std::error_code error;
    // The overload with an error code gives false for a path that cannot be examined, so that case
    // ends in the same message instead of a filesystem exception.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error)) {
        throw EOleException("Файл «" + path + "» не найден", DISP_E_EXCEPTION);
    }
    Reference<css::frame::XModel> document;
    try {
        document = FindOpen(path);
        if (document.is() && !Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY).is()) {
            // Someone else's document, and none that the report writes into: it stays as it is.
            throw EOleException("Файл «" + path + "» не открывается как книга LibreOffice Calc", DISP_E_EXCEPTION);
        }
        if (document.is() && IsReadOnly(document)) {
            if (WindowShown(document)) {
                // A read-only workbook the user can see is neither written into nor closed; the
                // report stops here.
                RaiseReadOnly(path, true);
            }
            // A hidden read-only copy nobody sees and nothing can write into: it is let go, and
            // the file is loaded afresh.
            CloseQuietly(document);
            opened_.erase(AbsolutePath(path));
            document.clear();
        }
    } catch (const css::uno::Exception&) {
        Raise("LibreOffice Calc не ответил, открыта ли в нём книга «" + path + "»");
    }
    // Remembered before loading, because after it nothing else tells a document loaded here from
    // one that was already open.
    const bool loadedHere = !document.is();
    if (loadedHere) {
        document = LoadWorkbook(desktop_, path);
    }
    try {
        // Read before any member changes: if the sheet cannot be determined, the previous workbook
        // stays the current one.
        Sheet active = ActiveSheetOf(document, path);
        model_ = document;
        // Sheets are only appended, so indexes handed out for earlier workbooks stay valid.
        sheets_.push_back(active);
        opened_[AbsolutePath(path)] = document;
    } catch (const css::uno::Exception&) {
        // Only a document loaded here is closed again: one the user has open stays as it is.
        if (loadedHere) {
            CloseQuietly(document);
        }
        Raise("В книге «" + path + "» нет активного листа");
    }
}

// Takes a snapshot of the sheet's name, protection and size, so that address checks and error
// messages need no call to the office. A missing view or name interface raises a UNO exception,
// which Open turns into its own error.
CalcConnection::Sheet CalcConnection::ActiveSheetOf(const Reference<css::frame::XModel>& document,
                                                    const std::string& path) {
    Reference<css::sheet::XSpreadsheetView> view(document->getCurrentController(), UNO_QUERY_THROW);
    Sheet active{document, view->getActiveSheet(), path, std::string(), 0, 0, false};
    active.name = uno::ToUtf8(Reference<css::container::XNamed>(active.sheet, UNO_QUERY_THROW)->getName());
    Reference<css::util::XProtectable> protectable(active.sheet, UNO_QUERY);
    active.isProtected = protectable.is() && protectable->isProtected();
    css::table::CellRangeAddress address =
        Reference<css::sheet::XCellRangeAddressable>(active.sheet, UNO_QUERY_THROW)->getRangeAddress();
    // The range address counts from 0 and includes its end: an EndRow of 1048575 means 1048576
    // rows, the highest row number counted from 1.
    active.maxRow = address.EndRow + 1;
    active.maxColumn = address.EndColumn + 1;
    return active;
}

Reference<css::frame::XModel> CalcConnection::FindOpen(const std::string& path) {
    const std::string wanted = AbsolutePath(path);
    // A workbook this connection opened is known without asking the office for every document.
    auto known = opened_.find(wanted);
    if (known != opened_.end()) {
        try {
            // A remembered document counts only while it still belongs to this path; otherwise its
            // entry is dropped and the search goes to the office.
            if (uno::LoadedFrom(known->second, wanted)) {
                return known->second;
            }
        } catch (const css::uno::RuntimeException&) {
            // Closed in the office since; looked for among the open documents below.
        }
        opened_.erase(known);
    }
    return uno::FindDocument(desktop_, wanted);
}

// The sheet opened last is the active one, at index size minus 1: after two calls of Open it is 1.
int CalcConnection::ActiveSheet() const {
    if (sheets_.empty()) {
        throw EOleException("В LibreOffice Calc не открыта книга для отчёта", DISP_E_EXCEPTION);
    }
    return static_cast<int>(sheets_.size()) - 1;
}

// Rows and columns count from 1 and both limits are inclusive. The check uses the size stored at
// opening, so it costs no round trip.
void CalcConnection::CheckAddress(int sheet, int32_t row, int32_t column) const {
    const Sheet& s = sheets_.at(static_cast<size_t>(sheet));
    if (row < 1 || column < 1 || row > s.maxRow || column > s.maxColumn) {
        throw EOleException("Ячейка в строке " + std::to_string(row) + ", столбце " + std::to_string(column) +
                                " лежит за пределами листа «" + s.name + "» книги «" + s.path +
                                "»: последняя строка листа — " + std::to_string(s.maxRow) + ", последний столбец — " +
                                ColumnName(s.maxColumn),
                            DISP_E_EXCEPTION);
    }
}

// Success here means the cell is queued, not that the office has accepted it; a refusal can
// surface at a later call that sends the queue.
void CalcConnection::Write(int sheet, int32_t row, int32_t column, const Variant& value) {
    ToAny(value); // a value that cannot go into a cell fails at its own call
    queue_.Add(sheet, row, column, value);
    if (value.Type() == VarType::Text && !value.AsText().empty()) {
        // A column seen for the first time starts at 0 and its width only grows, so a shorter text
        // written later does not narrow it. Numbers and empty texts do not count.
        int64_t& widest = written_[sheet][column];
        widest = std::max(widest, TextAdvance(value.AsText()));
    }
    // On a protected sheet a cell may refuse its value; each write then goes at once, so the
    // refusal ends the report at that cell.
    if (queue_.Size() >= kMaxHeldWrites || sheets_.at(static_cast<size_t>(sheet)).isProtected) {
        SendHeldWrites();
    }
}

// Held writes go first, so a cell just written reads back with its new content.
std::string CalcConnection::Read(int sheet, int32_t row, int32_t column) {
    SendHeldWrites();
    const Sheet& s = sheets_.at(static_cast<size_t>(sheet));
    try {
        // The office counts from 0 and takes the column first: row 3, column 2 is position (1, 2).
        // getFormula gives the content as entered, so a formula cell returns its formula and not
        // its result.
        return uno::ToUtf8(s.sheet->getCellByPosition(column - 1, row - 1)->getFormula());
    } catch (const css::uno::Exception&) {
        Raise("LibreOffice Calc не дал прочитать ячейку " + CellName(row, column) + " листа «" + s.name + "» книги «" +
              s.path + "»");
    }
}

// Sends the queue as blocks and leaves it empty whether that succeeds or fails. A refused batch is
// thus reported once and not sent again by the next call or by the destructor.
void CalcConnection::SendHeldWrites() {
    if (queue_.Empty()) {
        return;
    }
    const std::vector<CellBlock> blocks = queue_.Blocks();
    const Sheet& first = sheets_.at(static_cast<size_t>(blocks.front().sheet));
    try {
        ActionLock lock(first.document);
        for (const CellBlock& block : blocks) {
            try {
                SendBlock(block);
            } catch (const css::lang::DisposedException&) {
                // A disposed object means the document or office is gone, so trying each cell
                // again would only fail as many times.
                throw;
            } catch (const css::uno::Exception&) {
                // One cell refused its value, and a bulk write is refused whole: the block goes
                // again a cell at a time, so every cell before that one lands and the error names it.
                SendOneByOne(block);
            }
        }
    } catch (const css::uno::Exception&) {
        queue_.Clear();
        Raise("LibreOffice Calc не записал ячейки в книгу «" + first.path + "»");
    } catch (...) {
        // Errors that are already worded, such as the one from RaiseRefused, pass on unchanged
        // after the queue is emptied.
        queue_.Clear();
        throw;
    }
    // Cleared only now, because the blocks hold indexes into the queue and not the values
    // themselves.
    queue_.Clear();
}

// Copies the block's values into an array of rows and sets it on the range in one call.
void CalcConnection::SendBlock(const CellBlock& block) {
    const std::vector<CellWrite>& writes = queue_.Writes();
    Sequence<Sequence<Any>> data(block.rows);
    auto* rows = data.getArray();
    for (int32_t r = 0; r < block.rows; ++r) {
        rows[r].realloc(block.columns);
        auto* cells = rows[r].getArray();
        for (int32_t c = 0; c < block.columns; ++c) {
            // A block's writes lie in the queue row by row. With first 10 and 3 columns, the cell
            // at r 1, c 2 is write 10 + 1 * 3 + 2 = 15.
            cells[c] = ToAny(writes[block.first + static_cast<size_t>(r) * block.columns + c].value);
        }
    }
    const Sheet& sheet = sheets_.at(static_cast<size_t>(block.sheet));
    // Turns a position counted from 1 and a size into inclusive corners counted from 0: left 2
    // with 3 columns covers columns 1 to 3, since 2 + 3 - 2 = 3.
    Reference<css::sheet::XCellRangeData> range(sheet.sheet->getCellRangeByPosition(block.left - 1, block.top - 1,
                                                                                    block.left + block.columns - 2,
                                                                                    block.top + block.rows - 2),
                                                UNO_QUERY_THROW);
    range->setDataArray(data);
}

// Repeats a refused block in queue order and stops at the first cell that fails; cells after it
// are not sent.
void CalcConnection::SendOneByOne(const CellBlock& block) {
    const size_t count = static_cast<size_t>(block.rows) * static_cast<size_t>(block.columns);
    for (size_t i = block.first; i < block.first + count; ++i) {
        const CellWrite& write = queue_.Writes()[i];
        try {
            // A block of one row and one column starting at i makes SendBlock read exactly this
            // write.
            SendBlock(CellBlock{write.sheet, write.row, write.column, 1, 1, i});
        } catch (const css::lang::DisposedException&) {
            throw;
        } catch (const css::uno::Exception&) {
            RaiseRefused(sheets_.at(static_cast<size_t>(write.sheet)), write.row, write.column);
        }
    }
}

// Always throws. It asks the office why the cell was refused, so the message can tell the user
// what to change, and tests the array formula before the protection because that cause belongs to
// this one cell.
void CalcConnection::RaiseRefused(const Sheet& sheet, int32_t row, int32_t column) {
    const std::string cell = CellName(row, column);
    const std::string where = " листа «" + sheet.name + "» книги «" + sheet.path + "»";
    bool inArray = false;
    // Starts from the state stored at opening and is replaced by the current one below, as the
    // user may have protected the sheet since. If the office does not answer, the stored state
    // decides.
    bool isProtected = sheet.isProtected;
    try {
        // The formula text of an array formula cell comes in braces, as in "{=SUM(A1:A3)}", so a
        // text starting with "{=" marks one.
        inArray = uno::ToUtf8(sheet.sheet->getCellByPosition(column - 1, row - 1)->getFormula()).rfind("{=", 0) == 0;
        Reference<css::util::XProtectable> protectable(sheet.sheet, UNO_QUERY);
        isProtected = protectable.is() && protectable->isProtected();
    } catch (const css::uno::Exception&) {
        // The cause stays untold; the cell is named all the same.
    }
    if (inArray) {
        throw EOleException("Ячейка " + cell + where +
                                " входит в формулу массива, и LibreOffice Calc не даёт записать в неё отдельно. "
                                "Уберите формулу массива с листа и повторите отчёт",
                            DISP_E_EXCEPTION);
    }
    if (isProtected) {
        throw EOleException("Лист «" + sheet.name + "» книги «" + sheet.path +
                                "» защищён от изменений: LibreOffice Calc не даёт записать ячейку " + cell +
                                ". Снимите защиту листа и повторите отчёт",
                            DISP_E_EXCEPTION);
    }
    throw EOleException("LibreOffice Calc не принял значение ячейки " + cell + where, DISP_E_EXCEPTION);
}

// locked_ holds the model whose controllers were locked. Switching off twice therefore locks once,
// and switching on unlocks that same model even if another workbook has become current in between.
void CalcConnection::SetScreenUpdating(bool on) {
    SendHeldWrites();
    try {
        if (!on && !locked_.is() && model_.is()) {
            model_->lockControllers();
            locked_ = model_;
        } else if (on && locked_.is()) {
            Reference<css::frame::XModel> model = locked_;
            // Cleared before the unlock, so a failed unlock is not tried again by the next call.
            locked_.clear();
            model->unlockControllers();
        }
    } catch (const css::uno::Exception&) {
        Raise(on ? "LibreOffice Calc не включил обновление экрана" : "LibreOffice Calc не выключил обновление экрана");
    }
    screenUpdating_ = on;
}

// Cells are sent and columns fitted before the window appears, so the user does not see the sheet
// change. Hiding leaves the recorded widths for the next time it is shown.
void CalcConnection::SetVisible(bool on) {
    SendHeldWrites();
    if (on) {
        FitWrittenColumns();
    }
    try {
        if (model_.is()) {
            Reference<css::frame::XFrame> frame = model_->getCurrentController()->getFrame();
            Reference<css::awt::XWindow> window = frame->getContainerWindow();
            window->setVisible(on);
            if (on) {
                // Every report brings its workbook to the front, also one an earlier report showed
                // and the user has since put behind other windows.
                frame->activate();
                Reference<css::awt::XTopWindow>(window, UNO_QUERY_THROW)->toFront();
            }
        }
    } catch (const css::uno::Exception&) {
        // model_ is set together with an entry in sheets_, so back() has an element whenever the
        // calls above could fail.
        Raise("LibreOffice Calc не показал окно книги «" + sheets_.back().path + "»");
    }
    visible_ = on;
}

// Widens nothing twice: the recorded widths are taken out first, so each showing fits only columns
// written since the last one, and a failure does not bring the same columns back.
void CalcConnection::FitWrittenColumns() {
    const std::map<int, WrittenColumns> written = std::move(written_);
    // A moved-from map has no guaranteed content, so it is emptied explicitly.
    written_.clear();
    for (const auto& [sheet, columns] : written) {
        const Sheet& s = sheets_.at(static_cast<size_t>(sheet));
        try {
            ActionLock lock(s.document);
            FitColumns(s.sheet, columns);
        } catch (const css::uno::Exception&) {
            Raise("LibreOffice Calc не подобрал ширину столбцов листа «" + s.name + "» книги «" + s.path + "»");
        }
    }
}

// Held cells reach the workbook before the office is asked to end; if sending them fails, the
// request is not made.
void CalcConnection::Quit() {
    SendHeldWrites();
    try {
        Reference<css::frame::XDesktop>(desktop_, UNO_QUERY_THROW)->terminate();
    } catch (const css::uno::Exception&) {
        Raise("LibreOffice Calc не завершил работу");
    }
}

} // namespace arsenal::office
