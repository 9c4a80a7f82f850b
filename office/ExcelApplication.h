#pragma once
// TExcelApplication: the automation component that links the program to Excel's application
// class. It holds one connection, made by Connect (or by Loaded when AutoConnect is set) as
// ConnectKind says, and released by Disconnect or with the component. With AutoQuit false the
// release never tells the spreadsheet program to quit: it stays open with what it holds.

#include "core/Component.h"
#include "office/Dispatch.h"

#include <array>
#include <string>

enum TConnectKind { ckRunningOrNew, ckNewInstance, ckRunningInstance };

namespace arsenal::office {

// The twelve optional arguments of Workbooks.Open, each omitted.
std::array<Variant, 12> OmittedOpenArguments();

// Application.Workbooks: the collection of open workbooks.
class ExcelWorkbooks {
public:
    explicit ExcelWorkbooks(DispatchPtr dispatch) : dispatch_(std::move(dispatch)) {}
    // Opens the file as a workbook; gives the workbook.
    Variant Open(const Variant& fileName, const std::array<Variant, 12>& optional, Lcid lcid);

private:
    DispatchPtr dispatch_;
};

// A range of cells (Application.Cells: every cell of the active sheet).
class ExcelRange {
public:
    explicit ExcelRange(DispatchPtr dispatch) : dispatch_(std::move(dispatch)) {}
    // The cell at (row, column) of the range, counted from 1, as a range of one cell.
    Variant Item(const Variant& row, const Variant& column);

private:
    DispatchPtr dispatch_;
};

} // namespace arsenal::office

class TExcelApplication : public TComponent {
public:
    explicit TExcelApplication(TComponent* owner = nullptr);
    ~TExcelApplication() override;

    bool AutoConnect() const { return autoConnect_; }
    void SetAutoConnect(bool value) { autoConnect_ = value; }
    TConnectKind ConnectKind() const { return connectKind_; }
    void SetConnectKind(TConnectKind value) { connectKind_ = value; }
    bool AutoQuit() const { return autoQuit_; }
    void SetAutoQuit(bool value) { autoQuit_ = value; }

    // Called once the stored settings are in place: connects when AutoConnect is set.
    void Loaded();

    // Does nothing when connected already, unless that application has been found gone.
    void Connect();
    // Stops the events and lets go of the application; tells it to quit only when AutoQuit is set.
    // Quiet: a failure to reach the application here is not raised.
    void Disconnect();
    bool Connected() const { return static_cast<bool>(application_); }

    // Makes the calls made so far take effect in the spreadsheet program (the cells written are in
    // the sheet); nothing when not connected.
    void CompletePendingCalls();

    // The connected application's interface; raises when not connected.
    const arsenal::office::DispatchPtr& DefaultInterface() const;

    arsenal::office::ExcelWorkbooks Workbooks();
    void SetScreenUpdating(arsenal::office::Lcid lcid, bool value);
    arsenal::office::ExcelRange Cells();
    void SetVisible(arsenal::office::Lcid lcid, bool value);
    void Quit();

private:
    arsenal::office::Variant Get(arsenal::office::DispId member);

    bool autoConnect_ = false;
    TConnectKind connectKind_ = ckRunningOrNew;
    bool autoQuit_ = true;
    arsenal::office::DispatchPtr application_;
    int32_t eventsCookie_ = 0;
};
