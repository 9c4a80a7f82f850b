#include "OfficeTestKit.h"

#include "office/ExcelMembers.h"
#include "office/calc/FileUrl.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <osl/file.hxx>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arsenal::office::testkit {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

css::beans::PropertyValue Property(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// Offices of this process that are still up, so that a test that dies on a signal ends them too
// instead of leaving them behind.
constexpr int kMaxOffices = 16;
volatile sig_atomic_t liveOffices[kMaxOffices] = {};

void EndOfficesAndDie(int signal) {
    for (int i = 0; i < kMaxOffices; ++i) {
        if (liveOffices[i] > 0) {
            kill(-static_cast<pid_t>(liveOffices[i]), SIGKILL);
        }
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void Track(pid_t group, bool live) {
    static const bool handlers = [] {
        for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP}) {
            std::signal(s, EndOfficesAndDie);
        }
        return true;
    }();
    (void)handlers;
    for (int i = 0; i < kMaxOffices; ++i) {
        if (live ? liveOffices[i] == 0 : liveOffices[i] == group) {
            liveOffices[i] = live ? group : 0;
            return;
        }
    }
}

void EndProcessGroup(pid_t group) {
    if (group <= 0) {
        return;
    }
    kill(-group, SIGTERM);
    for (int i = 0; i < 100 && kill(-group, 0) == 0; ++i) {
        waitpid(group, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
    Track(group, false);
}

} // namespace

TestOffice::TestOffice() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arsenal-calc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    folder_ = pattern;
    pipe_ = "arsenal-test-" + std::to_string(getpid()) + "-" + std::filesystem::path(folder_).filename().string();
    CalcServerOptions options;
    options.pipeName = pipe_;
    options.profileUrl = FileUrlFromPath(folder_ + "/profile");
    options.headless = 1;
    options.startTimeoutMs = 120000;
    options.onStarted = [](pid_t group) { Track(group, true); };
    server_ = std::make_shared<CalcServer>(options);
    RegisterForExcel();
    try {
        server_->CreateInstance();
    } catch (...) {
        EndAll();
        throw;
    }
}

TestOffice::~TestOffice() {
    EndAll();
}

void TestOffice::EndAll() {
    context_.clear();
    RestoreDefaultRegistrations();
    for (pid_t group : server_->StartedProcesses()) {
        EndProcessGroup(group);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TestOffice::RegisterForExcel() {
    RegisterClassFactory(excel::kApplicationClassId, server_);
}

Reference<css::uno::XComponentContext> TestOffice::Context() {
    if (!context_.is()) {
        context_ = uno::ConnectToOffice(pipe_);
        if (!context_.is()) {
            throw std::runtime_error("the test office does not answer on " + pipe_);
        }
    }
    return context_;
}

void TestOffice::MakeWorkbook(const std::string& path, const char* filterName, const CellMap& cells,
                              bool protectSheet) {
    auto loader = uno::Desktop(Context());
    css::beans::PropertyValue hiddenProperty = Property("Hidden", Any(true));
    Sequence<css::beans::PropertyValue> hidden(&hiddenProperty, 1);
    Reference<css::lang::XComponent> document =
        loader->loadComponentFromURL("private:factory/scalc", "_blank", 0, hidden);
    Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
    Reference<css::sheet::XSpreadsheet> sheet = ActiveSheet(model);
    for (const auto& [at, text] : cells) {
        sheet->getCellByPosition(at.second - 1, at.first - 1)->setFormula(uno::ToOUString(text));
    }
    if (protectSheet) {
        Reference<css::util::XProtectable>(sheet, UNO_QUERY_THROW)->protect(OUString());
    }
    css::beans::PropertyValue filter = Property("FilterName", Any(OUString::createFromAscii(filterName)));
    Sequence<css::beans::PropertyValue> store(&filter, 1);
    Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
        ->storeToURL(uno::ToOUString(FileUrlFromPath(path)), store);
    Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
}

Reference<css::lang::XComponent> TestOffice::LoadHidden(const std::string& path) {
    css::beans::PropertyValue hiddenProperty = Property("Hidden", Any(true));
    Sequence<css::beans::PropertyValue> hidden(&hiddenProperty, 1);
    return uno::Desktop(Context())->loadComponentFromURL(uno::ToOUString(FileUrlFromPath(path)), "_blank", 0, hidden);
}

Reference<css::frame::XModel> TestOffice::FindOpen(const std::string& path) {
    std::string wanted = std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
    auto desktop = css::frame::Desktop::create(Context());
    Reference<css::container::XEnumeration> all = desktop->getComponents()->createEnumeration();
    while (all->hasMoreElements()) {
        Reference<css::frame::XModel> model(all->nextElement(), UNO_QUERY);
        if (!model.is()) {
            continue;
        }
        OUString system;
        if (osl::FileBase::getSystemPathFromFileURL(model->getURL(), system) == osl::FileBase::E_None &&
            uno::ToUtf8(system) == wanted) {
            return model;
        }
    }
    return {};
}

int TestOffice::OpenDocumentCount() {
    auto desktop = css::frame::Desktop::create(Context());
    Reference<css::container::XEnumeration> all = desktop->getComponents()->createEnumeration();
    int count = 0;
    while (all->hasMoreElements()) {
        all->nextElement();
        ++count;
    }
    return count;
}

std::string TestOffice::Text(const Reference<css::sheet::XSpreadsheet>& sheet, int32_t row, int32_t column) {
    Reference<css::text::XTextRange> text(sheet->getCellByPosition(column - 1, row - 1), UNO_QUERY_THROW);
    return uno::ToUtf8(text->getString());
}

Reference<css::sheet::XSpreadsheet> TestOffice::ActiveSheet(const Reference<css::frame::XModel>& model) {
    Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY_THROW);
    return view->getActiveSheet();
}

} // namespace arsenal::office::testkit
