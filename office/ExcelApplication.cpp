/*
 * Turns typed calls into dispatch calls by member id on one application object that the component
 * holds. Connect fetches that object through the class registry and subscribes to its events;
 * properties and Quit then go through DefaultInterface, which raises without a connection;
 * Disconnect undoes both steps. The workbook and cell wrappers hold references of their own.
 */
#include "office/ExcelApplication.h"

#include "office/ClassRegistry.h"
#include "office/ExcelMembers.h"

namespace arsenal::office {

std::array<Variant, 12> OmittedOpenArguments() {
    std::array<Variant, 12> omitted;
    omitted.fill(Variant::Omitted());
    return omitted;
}

// The list goes out in natural order, the file name and then the twelve optional arguments, so the
// server sees 13 of them; one left out travels as the omitted marker and does not shorten the
// list.
Variant ExcelWorkbooks::Open(const Variant& fileName, const std::array<Variant, 12>& optional, Lcid lcid) {
    std::vector<Variant> args;
    args.reserve(1 + optional.size());
    args.push_back(fileName);
    args.insert(args.end(), optional.begin(), optional.end());
    return dispatch_->Invoke(excel::kOpen, InvokeKind::Method, args, lcid);
}

Variant ExcelRange::Item(const Variant& row, const Variant& column) {
    return dispatch_->Invoke(excel::kItem, InvokeKind::PropertyGet, {row, column}, 0);
}

} // namespace arsenal::office

using namespace arsenal::office;

TExcelApplication::TExcelApplication(TComponent* owner) : TComponent(owner) {}

TExcelApplication::~TExcelApplication() {
    Disconnect();
}

void TExcelApplication::Loaded() {
    if (autoConnect_) {
        Connect();
    }
}

void TExcelApplication::Connect() {
    if (application_ && application_->Disconnected()) {
        // The spreadsheet program went away since: a new connection, not the dead one for good.
        application_.reset();
        eventsCookie_ = 0;
    }
    if (application_) {
        return;
    }
    DispatchPtr application;
    switch (connectKind_) {
    case ckRunningOrNew:
        // A new instance is made only when this gives nullptr; an exception from the lookup leaves
        // Connect as it is.
        application = GetActiveObject(excel::kApplicationClassId);
        if (!application) {
            application = CreateOleObject(excel::kApplicationClassId);
        }
        break;
    case ckNewInstance:
        application = CreateOleObject(excel::kApplicationClassId);
        break;
    case ckRunningInstance:
        application = GetActiveObject(excel::kApplicationClassId);
        if (!application) {
            throw EOleException("Нет запущенного экземпляра класса " + std::string(excel::kApplicationClassId), E_FAIL);
        }
        break;
    }
    // The object is stored only after Advise has succeeded: when it raises, the component stays
    // unconnected and Connect can be tried again.
    eventsCookie_ = application->Advise(excel::kApplicationEventsId);
    application_ = std::move(application);
}

void TExcelApplication::Disconnect() {
    if (!application_) {
        return;
    }
    // The member is emptied before the calls, so the component counts as disconnected even when
    // they fail, while the local reference keeps the object alive until they are done. The
    // destructor runs this too, so no exception may escape.
    DispatchPtr application = std::move(application_);
    application_.reset();
    try {
        application->Unadvise(eventsCookie_);
        if (autoQuit_) {
            application->Invoke(excel::kQuit, InvokeKind::Method, {}, 0);
        }
    } catch (...) {
        // The application may be gone already; the reference is let go all the same.
    }
    eventsCookie_ = 0;
}

void TExcelApplication::CompletePendingCalls() {
    if (application_) {
        application_->CompletePendingCalls();
    }
}

// Gives a reference to the member itself, which Disconnect empties; a caller that needs the object
// for longer takes a copy.
const DispatchPtr& TExcelApplication::DefaultInterface() const {
    if (!application_) {
        throw EOleException("Компонент " + (Name().empty() ? std::string("TExcelApplication") : Name()) +
                                " не подключён к Excel",
                            E_FAIL);
    }
    return application_;
}

Variant TExcelApplication::Get(DispId member) {
    return DefaultInterface()->Invoke(member, InvokeKind::PropertyGet, {}, 0);
}

ExcelWorkbooks TExcelApplication::Workbooks() {
    return ExcelWorkbooks(Get(excel::kWorkbooks).AsDispatch());
}

void TExcelApplication::SetScreenUpdating(Lcid lcid, bool value) {
    DefaultInterface()->Invoke(excel::kScreenUpdating, InvokeKind::PropertyPut, {Variant(value)}, lcid);
}

ExcelRange TExcelApplication::Cells() {
    return ExcelRange(Get(excel::kCells).AsDispatch());
}

void TExcelApplication::SetVisible(Lcid lcid, bool value) {
    DefaultInterface()->Invoke(excel::kVisible, InvokeKind::PropertyPut, {Variant(value)}, lcid);
}

void TExcelApplication::Quit() {
    DefaultInterface()->Invoke(excel::kQuit, InvokeKind::Method, {}, 0);
}
