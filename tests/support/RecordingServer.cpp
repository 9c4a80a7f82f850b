/*
 * Plays an Excel-like automation server in memory and keeps a list of the calls made on it. A
 * registered factory hands out an application object, from which callers reach the workbooks, the
 * cells and a single cell, each a fresh small object that records the call and passes the work to
 * the shared RecordingServer. The server holds the state: the workbooks opened, with the last one
 * active, the prepared contents and the failures a test has ordered. Those objects refer to it
 * weakly, so a test must keep the server alive while it uses them.
 */
#include "tests/support/RecordingServer.h"

#include "core/Names.h"
#include "office/ExcelMembers.h"

#include <algorithm>
#include <cctype>

namespace arsenal::office {

namespace {

using ServerPtr = std::shared_ptr<RecordingServer>;

// The server's objects hold it weakly, since it holds the running instance: a cycle otherwise.
class ServerRef {
public:
    ServerRef(const ServerPtr& server) : server_(server) {}
    // Returns a shared pointer, to which the compiler applies -> again; that temporary keeps the
    // server alive until the whole expression is done.
    ServerPtr operator->() const {
        ServerPtr server = server_.lock();
        if (!server) {
            throw EOleException("Сервер автоматизации завершён", E_FAIL);
        }
        return server;
    }
    // Lets server_ be passed straight to the constructor of the next object. It throws as well
    // when the server is gone.
    operator ServerPtr() const { return operator->(); }

private:
    std::weak_ptr<RecordingServer> server_;
};

[[noreturn]] void NoMember(const std::string& object, DispId member) {
    throw EOleException(object + ": нет члена с номером " + std::to_string(member), DISP_E_MEMBERNOTFOUND);
}

// The part every recorded object shares: names it knows, and Advise refused.
class RecordedObject : public DispatchInterface {
public:
    RecordedObject(ServerPtr server, std::string object) : server_(std::move(server)), object_(std::move(object)) {}

    // The request is recorded before the lookup, so a name that is not known shows up among the
    // calls too.
    DispId GetIDOfName(const std::string& name) override {
        server_->Record(object_, "GetIDsOfNames", InvokeKind::Method, {Variant(name)}, 0);
        for (const auto& [known, id] : Names()) {
            if (arsenal::SameName(known, name)) {
                return id;
            }
        }
        throw EOleException(object_ + ": неизвестное имя «" + name + "»", DISP_E_UNKNOWNNAME);
    }
    int32_t Advise(const std::string& eventInterfaceId) override {
        server_->Record(object_, "Advise", InvokeKind::Method, {Variant(eventInterfaceId)}, 0);
        return 1;
    }
    void Unadvise(int32_t cookie) override {
        server_->Record(object_, "Unadvise", InvokeKind::Method, {Variant(cookie)}, 0);
    }

protected:
    virtual std::vector<std::pair<std::string, DispId>> Names() const = 0;
    void Record(const std::string& member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) {
        server_->Record(object_, member, kind, args, lcid);
    }

    ServerRef server_;
    std::string object_;
};

class RecordedCell : public RecordedObject {
public:
    RecordedCell(ServerPtr server, int32_t row, int32_t column)
        : RecordedObject(std::move(server), "Range"), row_(row), column_(column) {}

    // An unknown member throws before Record, so it leaves no trace in the calls. Kinds other than
    // PropertyPut are answered as a read, with an empty Variant for an empty cell.
    Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) override {
        if (member != excel::kValue) {
            NoMember(object_, member);
        }
        Record("Value", kind, args, lcid);
        if (kind == InvokeKind::PropertyPut) {
            RequireArgCount(args, 1, "Range.Value");
            // The object keeps only its row and column, so it reads and writes in whichever
            // workbook is active at that moment, even one opened after the cell was fetched.
            server_->PutValue(row_, column_, args[0]);
            return Variant();
        }
        auto text = server_->Cell(row_, column_);
        return text ? Variant(*text) : Variant();
    }

protected:
    std::vector<std::pair<std::string, DispId>> Names() const override { return {{"Value", excel::kValue}}; }

private:
    int32_t row_;
    int32_t column_;
};

class RecordedCells : public RecordedObject {
public:
    explicit RecordedCells(ServerPtr server) : RecordedObject(std::move(server), "Range") {}

    Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) override {
        if (member != excel::kItem) {
            NoMember(object_, member);
        }
        Record("Item", kind, args, lcid);
        RequireArgCount(args, 2, "Range.Item");
        int32_t row = args[0].AsInt32();
        int32_t column = args[1].AsInt32();
        // Rows and columns count from 1, so (1, 1) is the first cell and a 0 is refused. There is
        // no upper limit here.
        if (row < 1 || column < 1) {
            throw EOleException("Range.Item: ячейка вне листа", DISP_E_EXCEPTION);
        }
        return Variant(DispatchPtr(std::make_shared<RecordedCell>(server_, row, column)));
    }

protected:
    std::vector<std::pair<std::string, DispId>> Names() const override { return {{"Item", excel::kItem}}; }
};

class RecordedWorkbooks : public RecordedObject {
public:
    explicit RecordedWorkbooks(ServerPtr server) : RecordedObject(std::move(server), "Workbooks") {}

    Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) override {
        if (member != excel::kOpen) {
            NoMember(object_, member);
        }
        // Recorded before the attempt, so an open that fails is in the list as well.
        Record("Open", kind, args, lcid);
        return server_->OpenWorkbook(args);
    }

protected:
    std::vector<std::pair<std::string, DispId>> Names() const override { return {{"Open", excel::kOpen}}; }
};

class RecordedApplication : public RecordedObject {
public:
    explicit RecordedApplication(ServerPtr server) : RecordedObject(std::move(server), "Application") {}

    Variant Invoke(DispId member, InvokeKind kind, const std::vector<Variant>& args, Lcid lcid) override {
        switch (member) {
        case excel::kWorkbooks:
            Record("Workbooks", kind, args, lcid);
            return Variant(DispatchPtr(std::make_shared<RecordedWorkbooks>(server_)));
        case excel::kScreenUpdating:
            Record("ScreenUpdating", kind, args, lcid);
            // Accepted and recorded, but no state is kept: a read gets an empty Variant.
            return Variant();
        case excel::kCells:
            Record("Cells", kind, args, lcid);
            // Called for its exception alone: asking for the cells with no workbook open must fail
            // here, before an object is handed out.
            server_->ActiveWorkbook();
            return Variant(DispatchPtr(std::make_shared<RecordedCells>(server_)));
        case excel::kVisible:
            Record("Visible", kind, args, lcid);
            if (kind == InvokeKind::PropertyPut) {
                RequireArgCount(args, 1, "Application.Visible");
                server_->SetVisible(args[0].AsBool());
                return Variant();
            }
            return Variant(server_->Visible());
        case excel::kQuit:
            Record("Quit", kind, args, lcid);
            server_->SetQuit();
            return Variant();
        default:
            NoMember(object_, member);
        }
    }

protected:
    std::vector<std::pair<std::string, DispId>> Names() const override {
        return {{"Workbooks", excel::kWorkbooks},
                {"ScreenUpdating", excel::kScreenUpdating},
                {"Cells", excel::kCells},
                {"Visible", excel::kVisible},
                {"Quit", excel::kQuit}};
    }
};

// Holds the server by a strong pointer, unlike the objects above, so the server lives at least as
// long as its factory.
class RecordingFactory : public ClassFactory {
public:
    explicit RecordingFactory(ServerPtr server) : server_(std::move(server)) {}
    DispatchPtr GetActiveObject() override {
        server_->Record("Factory", "GetActiveObject", InvokeKind::Method, {}, 0);
        return server_->RunningInstance();
    }
    DispatchPtr CreateInstance() override {
        server_->Record("Factory", "CreateInstance", InvokeKind::Method, {}, 0);
        // Each call makes a new application, yet all of them share the one server and so its
        // workbooks and cells.
        return server_->MakeApplication();
    }

private:
    ServerPtr server_;
};

} // namespace

std::string RecordedCall::Describe() const {
    std::string text = object + "." + member + " " + InvokeKindName(kind) + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        // The separator goes before each argument but the first, so two arguments read as "(a, b)"
        // and none as "()".
        text += (i ? ", " : "") + args[i].Describe();
    }
    return text + ") lcid " + std::to_string(lcid);
}

// RegisterForExcel and MakeApplication call shared_from_this, which works only on an object
// already owned by a shared_ptr; hence creation goes through here.
std::shared_ptr<RecordingServer> RecordingServer::Create() {
    return std::shared_ptr<RecordingServer>(new RecordingServer());
}

void RecordingServer::RegisterForExcel() {
    RegisterClassFactory(excel::kApplicationClassId, std::make_shared<RecordingFactory>(shared_from_this()));
}

void RecordingServer::FailOpen(const std::string& fileName, const std::string& message) {
    openFailures_[fileName] = message;
}

// n counts value writes from this call on, starting at 1; 0 orders no failure. A new call replaces
// the earlier order.
void RecordingServer::FailValuePut(int n, const std::string& message) {
    failValuePutAt_ = n;
    failValueMessage_ = message;
}

void RecordingServer::StartRunningInstance() {
    // This strong pointer stands for a program the user had open: the instance stays alive without
    // a client. It counts in instancesCreated_ like the others.
    keptRunning_ = MakeApplication();
}

// Looks in the workbook opened last. No open workbook and an empty cell both give nullopt, so the
// result does not tell them apart.
std::optional<std::string> RecordingServer::Cell(int32_t row, int32_t column) const {
    if (workbooks_.empty()) {
        return std::nullopt;
    }
    const auto& cells = workbooks_.back().cells;
    auto it = cells.find({row, column});
    if (it == cells.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Prepares contents for later opens of this name; a workbook already open does not change. The
// name is stored in the seed too, because OpenWorkbook takes over the whole record.
void RecordingServer::Seed(const std::string& fileName, int32_t row, int32_t column, const std::string& text) {
    seeds_[fileName].fileName = fileName;
    seeds_[fileName].cells[{row, column}] = text;
}

void RecordingServer::Record(const std::string& object, const std::string& member, InvokeKind kind,
                             const std::vector<Variant>& args, Lcid lcid) {
    calls_.push_back(RecordedCall{object, member, kind, args, lcid});
}

DispatchPtr RecordingServer::MakeApplication() {
    // The server holds the running instance weakly, like the running-object table of a program that
    // ends when its last client lets go.
    DispatchPtr application = std::make_shared<RecordedApplication>(shared_from_this());
    // A newer application takes the place of the earlier one as the running instance.
    running_ = application;
    ++instancesCreated_;
    return application;
}

Variant RecordingServer::OpenWorkbook(const std::vector<Variant>& args) {
    // The optional arguments must be passed too, so a call with the file name alone is refused.
    RequireArgCount(args, 1 + excel::kOpenOptionalCount, "Workbooks.Open");
    const std::string& fileName = args[0].AsText();
    auto failure = openFailures_.find(fileName);
    // Checked before a workbook is added, so after a failed open the previously active one stays
    // active.
    if (failure != openFailures_.end()) {
        throw EOleException(failure->second, DISP_E_EXCEPTION);
    }
    auto seed = seeds_.find(fileName);
    // The seed is copied, so writes do not reach it and opening the same file again starts from
    // the prepared contents. An unknown name opens an empty workbook instead of failing.
    workbooks_.push_back(seed != seeds_.end() ? seed->second : RecordedWorkbook{fileName, {}});
    return Variant();
}

RecordedWorkbook& RecordingServer::ActiveWorkbook() {
    if (workbooks_.empty()) {
        throw EOleException("Нет открытой книги", DISP_E_EXCEPTION);
    }
    return workbooks_.back();
}

void RecordingServer::PutValue(int32_t row, int32_t column, const Variant& value) {
    // With failValuePutAt_ at 2, the first write brings it to 1 and goes through, the second
    // brings it to 0 and throws. At 0 the first test stops the countdown, so later writes succeed.
    // The throw comes before the cell is touched, which keeps its old value.
    if (failValuePutAt_ > 0 && --failValuePutAt_ == 0) {
        throw EOleException(failValueMessage_, DISP_E_EXCEPTION);
    }
    RecordedWorkbook& workbook = ActiveWorkbook();
    // An empty text leaves the cell empty, as in the spreadsheet program.
    if (value.IsEmpty() || value.AsText().empty()) {
        // Erasing, not storing an empty text, makes Cell give nullopt afterwards; erasing a cell
        // that is not there does nothing.
        workbook.cells.erase({row, column});
    } else {
        workbook.cells[{row, column}] = value.AsText();
    }
}

} // namespace arsenal::office
