#pragma once
// The class registry: for a class id, the running instance of that class or a new one. A class id
// is registered to a factory; registering again replaces the factory (tests put the recording
// server in place of the spreadsheet program this way). The registry starts empty: the program
// registers the LibreOffice Calc server as the default for Excel's application class at start-up.

#include "office/Dispatch.h"

#include <memory>
#include <string>

namespace arsenal::office {

class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    // The instance registered as running, or nullptr when none runs.
    virtual DispatchPtr GetActiveObject() = 0;
    // A new instance; raises EOleException when it cannot be made.
    virtual DispatchPtr CreateInstance() = 0;
};

void RegisterClassFactory(const std::string& classId, std::shared_ptr<ClassFactory> factory);
// Registers `factory` and keeps it as the class's default, which RestoreDefaultRegistrations puts back.
void RegisterDefaultClassFactory(const std::string& classId, std::shared_ptr<ClassFactory> factory);
// Puts back the default registrations, dropping every other.
void RestoreDefaultRegistrations();

// Both raise EOleException: CO_E_NOTINITIALIZED when the calling thread's apartment is not
// initialised, REGDB_E_CLASSNOTREG for a class id without a factory.
DispatchPtr GetActiveObject(const std::string& classId);
DispatchPtr CreateOleObject(const std::string& classId);

} // namespace arsenal::office
