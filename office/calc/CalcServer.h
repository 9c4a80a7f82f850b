#pragma once
// The Calc server: Excel's application class served by LibreOffice Calc through UNO. The running
// instance is an office listening on the pipe; a new instance is soffice started to listen there.
// Workbooks open hidden; cells are written as text, held back and sent as bulk range writes
// before anything that needs the office's answer, before Visible, before an error is raised and at
// the end. Nothing the report wrote into is ever saved or closed, and the office is never told to
// end except by Quit. When a workbook is shown, the columns text was written into are made as
// wide as that text needs, up to kMaxFittedColumnWidth.

#include "office/ClassRegistry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal::office {

// The widest a column the report fitted becomes, in hundredths of a millimetre: 8 cm, about
// fifty letters.
inline constexpr int32_t kMaxFittedColumnWidth = 8000;

struct CalcServerOptions {
    std::string pipeName;       // empty: DefaultPipeName()
    std::string profileUrl;     // empty: the user's own LibreOffice profile
    int headless = -1;          // -1: headless only when there is no display; 0 no; 1 yes
    int startTimeoutMs = 60000; // how long a new office may take to answer on the pipe
    std::string soffice;        // empty: LibreOffice's soffice
    // Told of each office started (its process group) as soon as it runs.
    std::function<void(pid_t)> onStarted;
};

class CalcServer : public ClassFactory {
public:
    explicit CalcServer(CalcServerOptions options);

    DispatchPtr GetActiveObject() override;
    DispatchPtr CreateInstance() override;

    const std::string& PipeName() const { return pipeName_; }
    // The offices this server started (each its own process group), in order. A start that finds
    // an office already running for the same profile hands over to it and ends.
    const std::vector<pid_t>& StartedProcesses() const { return started_; }

private:
    std::string SofficePath() const;
    // Starts an office and waits for it on the pipe until `deadline`. Null when the office ended
    // first with a failure, whose status is put in `failedStatus`.
    DispatchPtr StartAndConnect(std::chrono::steady_clock::time_point deadline, int* failedStatus);

    CalcServerOptions options_;
    std::string pipeName_;
    std::vector<pid_t> started_;
};

std::shared_ptr<ClassFactory> MakeCalcServerFactory(CalcServerOptions options);

// Makes the Calc server, with the program's own pipe, the default for Excel's application class.
void RegisterCalcServer();

} // namespace arsenal::office
