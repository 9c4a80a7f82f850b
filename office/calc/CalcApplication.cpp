#include "office/calc/CalcApplication.h"

#include "core/Names.h"
#include "office/ExcelMembers.h"
#include "office/calc/CellWriteQueue.h"
#include "office/calc/FileUrl.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <osl/file.hxx>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <vector>

namespace arsenal::office {
using rtl::OUString;

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Writes held back beyond this many are sent at once, so memory stays bounded on a long report.
constexpr size_t kMaxHeldWrites = 262144;

// The office has gone away (closed or killed): every call on that connection fails alike, and the
// code tells the automation component to let the connection go.
[[noreturn]] void RaiseGone(const css::uno::Exception& e) {
    throw EOleException("Связь с LibreOffice Calc потеряна (программа закрыта?): " + uno::Message(e),
                        RPC_E_DISCONNECTED);
}

// Called from a handler of the office's exception e: tells a lost connection from a refused call.
[[noreturn]] void Raise(const std::string& what, const css::uno::Exception& e) {
    try {
        throw;
    } catch (const css::lang::DisposedException& gone) {
        RaiseGone(gone);
    } catch (...) {
        throw EOleException("LibreOffice Calc: " + what + ": " + uno::Message(e), DISP_E_EXCEPTION);
    }
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

css::beans::PropertyValue Property(const char* name, const Any& value) {
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

// Text files go into Calc through its text import, never into the word processor: a .csv split
// at commas, any other text at tabs; quotes '"', UTF-8, from the first line.
Sequence<css::beans::PropertyValue> LoadProperties(const std::string& path) {
    std::string extension = Lower(std::filesystem::u8path(path).extension().u8string());
    std::vector<css::beans::PropertyValue> properties = {Property("Hidden", Any(true))};
    if (extension == ".csv" || extension == ".txt" || extension == ".tsv" || extension == ".tab") {
        properties.push_back(Property("FilterName", Any(OUString("Text - txt - csv (StarCalc)"))));
        properties.push_back(Property(
            "FilterOptions", Any(OUString::createFromAscii(extension == ".csv" ? "44,34,76,1" : "9,34,76,1"))));
    }
    return Sequence<css::beans::PropertyValue>(properties.data(), static_cast<sal_Int32>(properties.size()));
}

void CloseQuietly(const Reference<css::lang::XComponent>& document) {
    try {
        Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
        if (closeable.is()) {
            closeable->close(true);
        } else if (document.is()) {
            document->dispose();
        }
    } catch (const css::uno::Exception&) {
        // The document is let go either way.
    }
}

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

struct Sheet {
    Reference<css::frame::XModel> document;
    Reference<css::sheet::XSpreadsheet> sheet;
    int32_t maxRow;
    int32_t maxColumn;
    bool isProtected;
};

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
                model_ = document;
            }
        } catch (const css::uno::Exception&) {
            // Without the lock the writes are only slower.
        }
    }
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

// One connection to the office: the workbooks opened, the active one, and the writes held back.
class CalcConnection {
public:
    // Once the office has gone away every object of this connection is dead.
    void MarkGone() { gone_ = true; }
    bool Gone() const { return gone_; }

    explicit CalcConnection(Reference<css::uno::XComponentContext> office) : office_(std::move(office)) {
        try {
            desktop_ = uno::Desktop(office_);
        } catch (const css::uno::Exception& e) {
            Raise("рабочий стол недоступен", e);
        }
    }
    ~CalcConnection() {
        try {
            Flush();
        } catch (...) {
            // Nothing is left to report it to at this point.
        }
    }

    void Open(const std::string& path) {
        Flush();
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error)) {
            throw EOleException("Файл «" + path + "» не найден", DISP_E_EXCEPTION);
        }
        // A workbook that is open already is taken as it stands, as Excel does, rather than loaded twice.
        Reference<css::lang::XComponent> document = FindOpen(path);
        // Only a document loaded here is closed again when it turns out not to be a workbook: one
        // the user has open stays as it is.
        const bool loadedHere = !document.is();
        try {
            if (loadedHere) {
                document = desktop_->loadComponentFromURL(uno::ToOUString(FileUrlFromPath(path)), "_blank", 0,
                                                          LoadProperties(path));
            }
        } catch (const css::lang::DisposedException& e) {
            RaiseGone(e);
        } catch (const css::uno::Exception& e) {
            throw EOleException("LibreOffice Calc не открыл файл «" + path + "»: " + uno::Message(e), DISP_E_EXCEPTION);
        }
        Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
        if (!spreadsheet.is()) {
            if (loadedHere) {
                CloseQuietly(document);
            }
            throw EOleException("Файл «" + path + "» не открывается как книга LibreOffice Calc", DISP_E_EXCEPTION);
        }
        try {
            Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
            Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY_THROW);
            Sheet active{model, view->getActiveSheet(), 0, 0, false};
            Reference<css::util::XProtectable> protectable(active.sheet, UNO_QUERY);
            active.isProtected = protectable.is() && protectable->isProtected();
            Reference<css::sheet::XCellRangeAddressable> addressable(active.sheet, UNO_QUERY_THROW);
            css::table::CellRangeAddress address = addressable->getRangeAddress();
            active.maxRow = address.EndRow + 1;
            active.maxColumn = address.EndColumn + 1;
            model_ = model;
            sheets_.push_back(active);
            opened_[std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string()] = model;
        } catch (const css::uno::Exception& e) {
            if (loadedHere) {
                CloseQuietly(document);
            }
            Raise("нет активного листа в книге «" + path + "»", e);
        }
    }

    Reference<css::lang::XComponent> FindOpen(const std::string& path) {
        std::string wanted = std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
        // A workbook this connection opened is known without asking the office for every document.
        auto known = opened_.find(wanted);
        if (known != opened_.end()) {
            try {
                OUString system;
                if (osl::FileBase::getSystemPathFromFileURL(known->second->getURL(), system) == osl::FileBase::E_None &&
                    uno::ToUtf8(system) == wanted) {
                    return Reference<css::lang::XComponent>(known->second, UNO_QUERY);
                }
            } catch (const css::uno::RuntimeException&) {
                // Closed in the office since; looked for among the open documents below.
            }
            opened_.erase(known);
        }
        Reference<css::container::XEnumeration> all =
            Reference<css::frame::XDesktop>(desktop_, UNO_QUERY_THROW)->getComponents()->createEnumeration();
        while (all->hasMoreElements()) {
            Reference<css::frame::XModel> model(all->nextElement(), UNO_QUERY);
            OUString system;
            if (model.is() &&
                osl::FileBase::getSystemPathFromFileURL(model->getURL(), system) == osl::FileBase::E_None &&
                uno::ToUtf8(system) == wanted) {
                return Reference<css::lang::XComponent>(model, UNO_QUERY);
            }
        }
        return {};
    }

    int ActiveSheet() const {
        if (sheets_.empty()) {
            throw EOleException("LibreOffice Calc: нет открытой книги", DISP_E_EXCEPTION);
        }
        return static_cast<int>(sheets_.size()) - 1;
    }

    void CheckAddress(int sheet, int32_t row, int32_t column) const {
        const Sheet& s = sheets_.at(static_cast<size_t>(sheet));
        if (row < 1 || column < 1 || row > s.maxRow || column > s.maxColumn) {
            throw EOleException("LibreOffice Calc: ячейка (" + std::to_string(row) + ", " + std::to_string(column) +
                                    ") вне листа",
                                DISP_E_EXCEPTION);
        }
    }

    void Write(int sheet, int32_t row, int32_t column, const Variant& value) {
        ToAny(value); // a value that cannot go into a cell fails at its own call
        queue_.Add(sheet, row, column, value);
        // On a protected sheet a cell may refuse its value; each write then goes at once, so the
        // refusal ends the report at that cell.
        if (queue_.Size() >= kMaxHeldWrites || sheets_.at(static_cast<size_t>(sheet)).isProtected) {
            Flush();
        }
    }

    std::string Read(int sheet, int32_t row, int32_t column) {
        Flush();
        try {
            return uno::ToUtf8(
                sheets_.at(static_cast<size_t>(sheet)).sheet->getCellByPosition(column - 1, row - 1)->getFormula());
        } catch (const css::uno::Exception& e) {
            Raise("ячейка не читается", e);
        }
    }

    // Sends the held writes, a bulk range write per block, in their order.
    void Flush() {
        if (queue_.Empty()) {
            return;
        }
        const std::vector<CellWrite>& writes = queue_.Writes();
        std::vector<CellBlock> blocks = queue_.Blocks();
        // While the blocks go in, the document neither repaints nor fits row heights after each one.
        ActionLock lock(sheets_.at(static_cast<size_t>(blocks.front().sheet)).document);
        try {
            for (const CellBlock& block : blocks) {
                Sequence<Sequence<Any>> data(block.rows);
                auto* rows = data.getArray();
                for (int32_t r = 0; r < block.rows; ++r) {
                    rows[r].realloc(block.columns);
                    auto* cells = rows[r].getArray();
                    for (int32_t c = 0; c < block.columns; ++c) {
                        cells[c] = ToAny(writes[block.first + static_cast<size_t>(r) * block.columns + c].value);
                    }
                }
                const Sheet& sheet = sheets_.at(static_cast<size_t>(block.sheet));
                Reference<css::sheet::XCellRangeData> range(
                    sheet.sheet->getCellRangeByPosition(block.left - 1, block.top - 1, block.left + block.columns - 2,
                                                        block.top + block.rows - 2),
                    UNO_QUERY_THROW);
                range->setDataArray(data);
            }
        } catch (const css::uno::Exception& e) {
            queue_.Clear();
            Raise("запись ячеек не выполнена", e);
        }
        queue_.Clear();
    }

    void SetScreenUpdating(bool on) {
        Flush();
        try {
            if (!on && !locked_.is() && model_.is()) {
                model_->lockControllers();
                locked_ = model_;
            } else if (on && locked_.is()) {
                Reference<css::frame::XModel> model = locked_;
                locked_.clear();
                model->unlockControllers();
            }
        } catch (const css::uno::Exception& e) {
            Raise("ScreenUpdating", e);
        }
        screenUpdating_ = on;
    }
    bool ScreenUpdating() const { return screenUpdating_; }

    void SetVisible(bool on) {
        Flush();
        try {
            if (model_.is()) {
                Reference<css::awt::XWindow> window = model_->getCurrentController()->getFrame()->getContainerWindow();
                // Shown, not raised: raising makes the office wait on its event loop, which costs
                // as much as writing thousands of cells, and a window newly shown comes up on top.
                window->setVisible(on);
            }
        } catch (const css::uno::Exception& e) {
            Raise("окно книги не показано", e);
        }
        visible_ = on;
    }
    bool Visible() const { return visible_; }

    void Quit() {
        Flush();
        try {
            Reference<css::frame::XDesktop>(desktop_, UNO_QUERY_THROW)->terminate();
        } catch (const css::uno::Exception& e) {
            Raise("Quit", e);
        }
    }

private:
    Reference<css::uno::XComponentContext> office_;
    Reference<css::frame::XComponentLoader> desktop_;
    Reference<css::frame::XModel> model_;
    Reference<css::frame::XModel> locked_;
    std::vector<Sheet> sheets_;
    std::map<std::string, Reference<css::frame::XModel>> opened_; // by absolute path
    CellWriteQueue queue_;
    bool screenUpdating_ = true;
    bool visible_ = false;
    bool gone_ = false;
};

using ConnectionPtr = std::shared_ptr<CalcConnection>;

class CalcObject : public DispatchInterface {
public:
    CalcObject(ConnectionPtr connection, std::vector<std::pair<const char*, DispId>> names)
        : connection_(std::move(connection)), names_(std::move(names)) {}
    DispId GetIDOfName(const std::string& name) override {
        for (const auto& [known, id] : names_) {
            if (arsenal::SameName(name, known)) {
                return id;
            }
        }
        throw EOleException("LibreOffice Calc: неизвестное имя «" + name + "»", DISP_E_UNKNOWNNAME);
    }
    int32_t Advise(const std::string&) override { return 1; }
    void Unadvise(int32_t) override {}

    // Every failure of the office reaches the caller as an automation error, whichever call met it.
    Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) final {
        try {
            try {
                return Call(member, kind, args, lcid);
            } catch (const css::uno::Exception& e) {
                Raise("ошибка", e);
            }
        } catch (const EOleException& e) {
            if (e.ErrorCode() == RPC_E_DISCONNECTED) {
                connection_->MarkGone();
            }
            throw;
        }
    }
    bool Disconnected() const override { return connection_->Gone(); }

protected:
    virtual Variant Call(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) = 0;

    [[noreturn]] static void NoMember(DispId member) {
        throw EOleException("LibreOffice Calc: нет члена с номером " + std::to_string(member), DISP_E_MEMBERNOTFOUND);
    }
    ConnectionPtr connection_;

private:
    std::vector<std::pair<const char*, DispId>> names_;
};

class CalcCell : public CalcObject {
public:
    CalcCell(ConnectionPtr connection, int sheet, int32_t row, int32_t column)
        : CalcObject(std::move(connection), {{excel::kValueName, excel::kValue}}), sheet_(sheet), row_(row),
          column_(column) {}
    Variant Call(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid) override {
        if (member != excel::kValue) {
            NoMember(member);
        }
        if (kind == InvokeKind::PropertyPut) {
            RequireArgCount(args, 1, "Range.Value");
            connection_->Write(sheet_, row_, column_, args[0]);
            return Variant();
        }
        return Variant(connection_->Read(sheet_, row_, column_));
    }

private:
    int sheet_;
    int32_t row_;
    int32_t column_;
};

class CalcCells : public CalcObject {
public:
    CalcCells(ConnectionPtr connection, int sheet)
        : CalcObject(std::move(connection), {{"Item", excel::kItem}}), sheet_(sheet) {}
    Variant Call(DispId member, InvokeKind, const std::vector<Variant>& args, Lcid) override {
        if (member != excel::kItem) {
            NoMember(member);
        }
        RequireArgCount(args, 2, "Range.Item");
        int32_t row = args[0].AsInt32();
        int32_t column = args[1].AsInt32();
        connection_->CheckAddress(sheet_, row, column);
        return Variant(DispatchPtr(std::make_shared<CalcCell>(connection_, sheet_, row, column)));
    }

private:
    int sheet_;
};

class CalcWorkbooks : public CalcObject {
public:
    explicit CalcWorkbooks(ConnectionPtr connection) : CalcObject(std::move(connection), {{"Open", excel::kOpen}}) {}
    Variant Call(DispId member, InvokeKind, const std::vector<Variant>& args, Lcid) override {
        if (member != excel::kOpen) {
            NoMember(member);
        }
        RequireArgCount(args, 1 + excel::kOpenOptionalCount, "Workbooks.Open");
        connection_->Open(args[0].AsText());
        return Variant();
    }
};

class CalcApplicationObject : public CalcObject {
public:
    explicit CalcApplicationObject(ConnectionPtr connection)
        : CalcObject(std::move(connection), {{"Workbooks", excel::kWorkbooks},
                                             {"ScreenUpdating", excel::kScreenUpdating},
                                             {"Cells", excel::kCells},
                                             {"Visible", excel::kVisible},
                                             {"Quit", excel::kQuit}}) {}
    Variant Call(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid) override {
        bool put = kind == InvokeKind::PropertyPut;
        switch (member) {
        case excel::kWorkbooks:
            return Variant(DispatchPtr(std::make_shared<CalcWorkbooks>(connection_)));
        case excel::kCells:
            return Variant(DispatchPtr(std::make_shared<CalcCells>(connection_, connection_->ActiveSheet())));
        case excel::kScreenUpdating:
            if (put) {
                RequireArgCount(args, 1, "Application.ScreenUpdating");
                connection_->SetScreenUpdating(args[0].AsBool());
                return Variant();
            }
            return Variant(connection_->ScreenUpdating());
        case excel::kVisible:
            if (put) {
                RequireArgCount(args, 1, "Application.Visible");
                connection_->SetVisible(args[0].AsBool());
                return Variant();
            }
            return Variant(connection_->Visible());
        case excel::kQuit:
            connection_->Quit();
            return Variant();
        default:
            NoMember(member);
        }
    }
};

} // namespace

DispatchPtr MakeCalcApplication(const css::uno::Reference<css::uno::XComponentContext>& office) {
    return std::make_shared<CalcApplicationObject>(std::make_shared<CalcConnection>(office));
}

} // namespace arsenal::office
