#pragma once
// The recording server: serves Excel's application class from memory and records every call it
// receives with its arguments, so that tests can check what a client asked and in which order.
// Its workbooks are cell maps; Open of a name marked as failing raises, like a file the
// spreadsheet program cannot open.

#include "office/ClassRegistry.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::office {

struct RecordedCall {
    std::string object; // "Factory", "Application", "Workbooks", "Range"
    std::string member; // "CreateInstance", "Cells", "Item", "GetIDsOfNames", "Value", ...
    InvokeKind kind;
    std::vector<Variant> args;
    Lcid lcid;

    std::string Describe() const;
};

struct RecordedWorkbook {
    std::string fileName;
    std::map<std::pair<int32_t, int32_t>, std::string> cells; // (row, column) -> text
};

class RecordingServer : public std::enable_shared_from_this<RecordingServer> {
public:
    static std::shared_ptr<RecordingServer> Create();

    // Registers this server as the factory of Excel's application class.
    void RegisterForExcel();

    // The calls received, in order; Clear forgets them.
    const std::vector<RecordedCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // Open of this file name raises EOleException with the message.
    void FailOpen(const std::string& fileName, const std::string& message);
    // The n-th put of a cell's Value from now (counted from 1) raises.
    void FailValuePut(int n, const std::string& message);

    // An application instance stands as running (as if started before the client).
    void StartRunningInstance();
    int InstancesCreated() const { return instancesCreated_; }
    bool Visible() const { return visible_; }
    bool QuitCalled() const { return quit_; }

    // Workbooks opened, in order; the last one is the active one.
    const std::vector<RecordedWorkbook>& Workbooks() const { return workbooks_; }
    std::optional<std::string> Cell(int32_t row, int32_t column) const;

    // Seeds a cell of the workbook that will be opened under that name.
    void Seed(const std::string& fileName, int32_t row, int32_t column, const std::string& text);

    // Used by the server's objects.
    void Record(const std::string& object, const std::string& member, InvokeKind kind, const std::vector<Variant>& args,
                Lcid lcid);
    DispatchPtr MakeApplication();
    Variant OpenWorkbook(const std::vector<Variant>& args);
    RecordedWorkbook& ActiveWorkbook();
    void PutValue(int32_t row, int32_t column, const Variant& value);
    void SetVisible(bool v) { visible_ = v; }
    void SetQuit() { quit_ = true; }
    DispatchPtr RunningInstance() const { return running_.lock(); }

private:
    RecordingServer() = default;

    std::vector<RecordedCall> calls_;
    std::map<std::string, std::string> openFailures_;
    std::map<std::string, RecordedWorkbook> seeds_;
    int failValuePutAt_ = 0;
    std::string failValueMessage_;
    std::weak_ptr<DispatchInterface> running_;
    DispatchPtr keptRunning_;
    std::vector<RecordedWorkbook> workbooks_;
    int instancesCreated_ = 0;
    bool visible_ = false;
    bool quit_ = false;
};

} // namespace arsenal::office
