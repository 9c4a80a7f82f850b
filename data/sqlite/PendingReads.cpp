/*
 * Keeps, for the whole program, which reads are open on which file, so that a writer can make them
 * let go first. A read adds itself under its file's name and must remove itself before it dies,
 * since only bare pointers are held. One mutex guards the map through each call.
 */
#include "data/sqlite/PendingReads.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace arsenal::data::sqlite {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::vector<PendingRead*>> reads;
};

Registry& Reads() {
    static Registry registry;
    return registry;
}

} // namespace

void AddPendingRead(const std::string& file, PendingRead* read) {
    Registry& r = Reads();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.reads[file].push_back(read);
}

void RemovePendingRead(const std::string& file, PendingRead* read) {
    Registry& r = Reads();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.reads.find(file);
    if (found == r.reads.end()) {
        return;
    }
    std::vector<PendingRead*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), read), list.end());
    if (list.empty()) {
        r.reads.erase(found);
    }
}

void PausePendingReads(const std::string& file) {
    Registry& r = Reads();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.reads.find(file);
    if (found == r.reads.end()) {
        return;
    }
    // The mutex is held throughout, so a Pause that added or removed a read would deadlock.
    for (PendingRead* read : found->second) {
        read->Pause();
    }
}

} // namespace arsenal::data::sqlite
