/*
 * Streams rows to the server through COPY text format inside a transaction with relaxed time
 * limits. Rows gather in a buffer that is sent in large pieces. A caller writes each row field by
 * field, closes it with EndRow, calls Finish after the last row, and only then commits.
 */
#include "data/pg/CopyIn.h"

#include "data/SqlText.h"

namespace arsenal::data::pg {

namespace {

constexpr size_t kSendAt = 256 * 1024;

} // namespace

BulkTransaction::BulkTransaction(PgConnection& pq) : pq_(pq) {
    pq_.ExecOnce("BEGIN");
    pq_.SetAnswerTimeout(kBulkAnswerTimeout);
    // LOCAL ends with the transaction, so it must follow BEGIN.
    pq_.ExecOnce("SET LOCAL statement_timeout = 0");
}

BulkTransaction::~BulkTransaction() {
    if (open_) {
        pq_.Abandon();
    }
    pq_.SetAnswerTimeout(kAnswerTimeout);
}

void BulkTransaction::Commit() {
    pq_.ExecOnce("COMMIT");
    // Reached only if COMMIT did not throw; otherwise the destructor abandons the connection.
    open_ = false;
}

CopyIn::CopyIn(PgConnection& pq, const std::string& table, const std::vector<std::string>& columns) : pq_(pq) {
    std::string list;
    for (const std::string& c : columns) {
        list += (list.empty() ? "" : ", ") + QuoteName(c);
    }
    pq_.CopyInBegin("COPY " + QuoteName(table) + " (" + list + ") FROM STDIN");
    buffer_.reserve(kSendAt + 4096);
}

void CopyIn::Separate() {
    if (rowStarted_) {
        buffer_ += '\t';
    }
    rowStarted_ = true;
}

void CopyIn::Null() {
    Separate();
    buffer_ += "\\N";
}

// Doubling backslashes keeps a literal \N in the text distinct from Null's marker.
void CopyIn::Field(std::string_view text) {
    Separate();
    for (char c : text) {
        switch (c) {
        case '\\':
            buffer_ += "\\\\";
            break;
        case '\n':
            buffer_ += "\\n";
            break;
        case '\r':
            buffer_ += "\\r";
            break;
        case '\t':
            buffer_ += "\\t";
            break;
        default:
            buffer_ += c;
        }
    }
}

void CopyIn::EndRow() {
    buffer_ += '\n';
    rowStarted_ = false;
    // Checked only between rows, so a piece holds whole rows and may exceed 256 KiB.
    if (buffer_.size() >= kSendAt) {
        pq_.CopyInPut(buffer_);
        buffer_.clear();
    }
}

void CopyIn::Finish() {
    if (!buffer_.empty()) {
        pq_.CopyInPut(buffer_);
        buffer_.clear();
    }
    pq_.CopyInEnd();
}

} // namespace arsenal::data::pg
