#pragma once
// A headless LibreOffice of the test's own: a profile in a temporary folder, a pipe of its own,
// started through the Calc server (the program's own start logic) registered for Excel's class,
// and ended with everything it started when the kit goes. As a probe on that office it makes
// workbooks and reads them back.

#include "office/calc/CalcProbe.h"
#include "office/calc/CalcServer.h"

#include <memory>
#include <string>

namespace arsenal::office::testkit {

using CellMap = CellTexts;

class TestOffice : public CalcProbe {
public:
    TestOffice();
    // One that listens on the pipe named so, as the program's office listens on its user's.
    explicit TestOffice(std::string pipeName);
    ~TestOffice();

    const std::string& Folder() const { return folder_; }
    const std::shared_ptr<CalcServer>& Server() const { return server_; }
    // Registers the kit's office for Excel's class (again, after a test put another server there).
    void RegisterForExcel();

private:
    TestOffice(std::string folder, std::string pipeName);
    void EndAll();

    std::string folder_;
    std::shared_ptr<CalcServer> server_;
};

} // namespace arsenal::office::testkit
