#pragma once
// The query reads of this program that stand part way through their rows, by file. A statement
// stopped part way holds the file's shared lock, which keeps every writer out, this program's own
// too, until it is read to the end or reset. Before the program writes into a file, each such
// read lets go of it; it reads on from the same row when it is next asked.

#include <string>

namespace arsenal::data::sqlite {

class PendingRead {
public:
    virtual ~PendingRead() = default;
    // Lets go of the file; the next row read is the one that would have come next.
    virtual void Pause() = 0;
};

void AddPendingRead(const std::string& file, PendingRead* read);
void RemovePendingRead(const std::string& file, PendingRead* read);
// Pauses every read of `file` this program has standing part way.
void PausePendingReads(const std::string& file);

} // namespace arsenal::data::sqlite
