/*
 * Maps class ids to factories through a process-wide registry whose one mutex guards both the
 * registrations in force and the defaults kept beside them. A lookup first checks the calling
 * thread's apartment, then takes the factory out under the lock. The factory itself is called
 * after the lock is released, so a slow server start blocks no other lookup.
 */
#include "office/ClassRegistry.h"

#include "core/Text.h"
#include "office/Apartment.h"

#include <map>
#include <mutex>

namespace arsenal::office {

namespace {

// Both registration and lookup pass ids through here, so ids that differ only in letter case share
// one entry.
std::string Key(const std::string& classId) {
    return UpperAscii(classId);
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ClassFactory>> factories;
    std::map<std::string, std::shared_ptr<ClassFactory>> defaults;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Returns a shared pointer by value: a factory replaced by another thread meanwhile stays alive
// until the caller has finished with it.
std::shared_ptr<ClassFactory> FactoryFor(const std::string& classId) {
    if (!ApartmentInitialized()) {
        throw EOleException("Подсистема автоматизации не инициализирована для этого потока", CO_E_NOTINITIALIZED);
    }
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.factories.find(Key(classId));
    if (it == registry.factories.end()) {
        throw EOleException("Класс " + classId + " не зарегистрирован", REGDB_E_CLASSNOTREG);
    }
    return it->second;
}

} // namespace

void RegisterClassFactory(const std::string& classId, std::shared_ptr<ClassFactory> factory) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (factory) {
        registry.factories[Key(classId)] = std::move(factory);
    } else {
        // A null factory withdraws the class; its default, if any, is kept.
        registry.factories.erase(Key(classId));
    }
}

void RegisterDefaultClassFactory(const std::string& classId, std::shared_ptr<ClassFactory> factory) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.defaults[Key(classId)] = factory;
    registry.factories[Key(classId)] = std::move(factory);
}

void RestoreDefaultRegistrations() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.factories = registry.defaults;
}

DispatchPtr GetActiveObject(const std::string& classId) {
    return FactoryFor(classId)->GetActiveObject();
}

DispatchPtr CreateOleObject(const std::string& classId) {
    DispatchPtr created = FactoryFor(classId)->CreateInstance();
    if (!created) {
        throw EOleException("Не удалось создать объект класса " + classId, E_FAIL);
    }
    return created;
}

} // namespace arsenal::office
