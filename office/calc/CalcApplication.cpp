/*
 * Answers Excel's dispatch ids by acting on one shared CalcConnection. The application object
 * hands out Workbooks and Cells objects, Cells hands out single cells, and a cell passes its value
 * to the connection, which may hold writes back. Invoke in the base class wraps each object's
 * Call, turns office exceptions into automation errors and sends held writes before most failures
 * leave it. The objects share ownership of the connection, so it lives until the last of them is
 * released.
 */
#include "office/calc/CalcApplication.h"

#include "core/Names.h"
#include "office/ExcelMembers.h"
#include "office/calc/CalcConnection.h"
#include "office/calc/CalcErrors.h"

#include <memory>
#include <utility>
#include <vector>

namespace arsenal::office {

namespace {

using ConnectionPtr = std::shared_ptr<CalcConnection>;

// Base of the Calc objects: a derived class supplies its member names and implements Call, while
// Invoke is final, so a derived class cannot bypass the error handling.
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
        throw EOleException("У объекта LibreOffice Calc нет члена «" + name + "»", DISP_E_UNKNOWNNAME);
    }
    // No events are sent from here, so the cookie is a constant that Unadvise ignores; it lets a
    // client's usual connect and disconnect sequence succeed.
    int32_t Advise(const std::string&) override { return 1; }
    void Unadvise(int32_t) override {}

    // Every failure of the office reaches the caller as an automation error, whichever call met it,
    // and the cells written before the failing call are in the sheet by then.
    Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) final {
        try {
            return Guarded([&] { return Call(member, kind, args, lcid); });
        } catch (const EOleException& e) {
            // With the office gone the held writes could not be sent either, so the original error
            // goes out at once. Otherwise they are sent first, and if that succeeds the throw
            // below raises the original error again.
            if (e.ErrorCode() != RPC_E_DISCONNECTED) {
                // A failure among the held writes came first, and is the one raised.
                Guarded([&] {
                    connection_->SendHeldWrites();
                    return Variant();
                });
            }
            throw;
        }
    }
    bool Disconnected() const override { return !connection_->Answers(); }
    void CompletePendingCalls() override {
        Guarded([&] {
            connection_->SendHeldWrites();
            return Variant();
        });
    }

protected:
    virtual Variant Call(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) = 0;

    // Runs an action inside two nested handlers. The inner one turns an office exception into an
    // automation error through Raise; that error, thrown from within the handler, then reaches the
    // outer one, as do automation errors the action raised itself. A lost office is thus marked on
    // the connection whichever way it was noticed.
    template <class Action> Variant Guarded(const Action& action) {
        try {
            try {
                return action();
            } catch (const css::uno::Exception&) {
                Raise("LibreOffice Calc не выполнил вызов");
            }
        } catch (const EOleException& e) {
            if (e.ErrorCode() == RPC_E_DISCONNECTED) {
                connection_->MarkGone();
            }
            throw;
        }
    }

    [[noreturn]] static void NoMember(DispId member) {
        throw EOleException("У объекта LibreOffice Calc нет члена с номером " + std::to_string(member),
                            DISP_E_MEMBERNOTFOUND);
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
        // Any kind other than a put reads the cell, and the answer is a text variant whatever the
        // cell contains.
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
        // The address is checked before a cell object exists: a write through the cell may be held
        // back and would otherwise fail far from the call that chose the address. Row 0 or column
        // 0 is refused, as counting starts at 1.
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
        // The twelve optional arguments are counted above but not read; a file name that is not
        // text raises a type mismatch.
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
            // The index of the sheet active now is fixed in the new object, so a Cells object
            // obtained earlier keeps addressing its own sheet after another workbook is opened.
            return Variant(DispatchPtr(std::make_shared<CalcCells>(connection_, connection_->ActiveSheet())));
        case excel::kScreenUpdating:
            if (put) {
                RequireArgCount(args, 1, "Application.ScreenUpdating");
                // AsBool accepts only a boolean variant; an integer raises a type mismatch and the
                // setting stays as it was.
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

// The connection is built first, so when the office's desktop cannot be reached this raises and no
// application object results.
DispatchPtr MakeCalcApplication(const css::uno::Reference<css::uno::XComponentContext>& office) {
    return std::make_shared<CalcApplicationObject>(std::make_shared<CalcConnection>(office));
}

} // namespace arsenal::office
