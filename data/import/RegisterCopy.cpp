/*
 * Drives a copy from any source to any target and proves it before it is committed. Rows pass one
 * by one from the source through the target's Kept and Write, and a digest per table grows beside
 * them. After Finish the target is read back and each table's row count and digest are compared
 * with those kept from the first pass. Commit comes last, so an exception at an earlier step
 * leaves the target uncommitted.
 */
#include "data/import/RegisterCopy.h"

#include "core/Names.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/SqlText.h"

#include <cmath>
#include <cstring>

namespace arsenal::data {

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr std::int64_t kProgressEvery = 8192;

// Each byte is xored in before the multiplication, so the result depends on the order of the
// bytes; unsigned overflow simply wraps.
void Mix(std::uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * kFnvPrime;
    }
}

void MixValue(std::uint64_t& h, const CopyValue& v) {
    CopyValue::Kind kind = v.kind;
    std::int64_t integer = v.integer;
    // SQLite keeps an integral number in a NUMERIC column as an INTEGER: the same value.
    if (kind == CopyValue::Real && std::nearbyint(v.real) == v.real && std::fabs(v.real) < 9.2e18) {
        // The bound lies just under 2^63 (about 9.223e18), so the cast cannot overflow. 3.0 is
        // mixed as the integer 3 and -0.0 as 0, while 2.5, an infinity and NaN stay Real.
        kind = CopyValue::Integer;
        integer = static_cast<std::int64_t>(v.real);
    }
    // The kind goes in first, so that NULL, the integer 0 and an empty text feed different bytes.
    Mix(h, &kind, 1);
    switch (kind) {
    case CopyValue::Null:
        break;
    case CopyValue::Integer:
        Mix(h, &integer, sizeof integer);
        break;
    case CopyValue::Real:
        Mix(h, &v.real, sizeof v.real);
        break;
    case CopyValue::Text:
    case CopyValue::Blob: {
        // The length goes before the bytes to mark where a value ends: the rows "ab", "c" and "a",
        // "bc" would otherwise feed the same text.
        std::uint64_t n = v.bytes.size();
        Mix(h, &n, sizeof n);
        Mix(h, v.bytes.data(), v.bytes.size());
        break;
    }
    }
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

RowDigest ReadDigest(RegisterSource& source, size_t table) {
    RowDigest digest;
    source.Begin(table);
    while (const CopyRow* row = source.Next()) {
        digest.Add(*row);
    }
    return digest;
}

} // namespace

std::string QuotedColumns(const CopyTable& table, const std::vector<int>& columns,
                          const std::vector<bool>& descending) {
    std::string list;
    for (size_t i = 0; i < columns.size(); ++i) {
        list += (i ? ", " : "") + QuoteName(table.columns[static_cast<size_t>(columns[i])].name);
        // `descending` may be shorter than `columns`, or empty as by default; a column without an
        // entry gets no DESC.
        if (i < descending.size() && descending[i]) {
            list += " DESC";
        }
    }
    return list;
}

std::optional<LogDates> LogDatesOf(const CopyTable& table) {
    if (!SameName(table.name, "Kontrol")) {
        return std::nullopt;
    }
    LogDates dates;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (SameName(table.columns[i].name, "Date_take")) {
            dates.take = static_cast<int>(i);
        } else if (SameName(table.columns[i].name, "Date_put")) {
            dates.put = static_cast<int>(i);
        }
    }
    // Both dates or nothing: a caller that gets a value can use both as column indexes without
    // testing for -1.
    if (dates.take < 0 || dates.put < 0) {
        return std::nullopt;
    }
    return dates;
}

void RowDigest::Add(const CopyRow& row) {
    std::uint64_t h = kFnvOffset;
    for (const CopyValue& v : row) {
        MixValue(h, v);
    }
    // Spread the bits before adding, so that rows differing in one place do not cancel out.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    // Addition, wrapping at 2^64, gives the same sum in any row order, which matters because the
    // read-back may return rows in another order. A repeated row still counts, where xor would
    // cancel a pair.
    sum_ += h;
    ++rows_;
}

CopySummary CopyRegister(RegisterSource& source, RegisterTarget& target, const std::string& sourceName,
                         const CopyProgress& progress) {
    const std::vector<CopyTable>& tables = source.Tables();
    target.CreateTables(tables);
    std::vector<RowDigest> digests(tables.size());
    CopySummary summary;
    for (size_t t = 0; t < tables.size(); ++t) {
        source.Begin(t);
        target.BeginRows(t);
        RowDigest& digest = digests[t];
        while (const CopyRow* row = source.Next()) {
            const CopyRow& kept = target.Kept(*row);
            try {
                target.Write(kept);
            } catch (const RowBreaksRule& e) {
                // The digest counts the rows already written, so one more is the refused row's
                // number, counted from 1: after 41 good rows it is 42.
                throw EDatabaseError(messages::RuleBrokenByFile(sourceName, e.Table(), digest.Rows() + 1, e.what()),
                                     EDatabaseError::Kind::Constraint);
            }
            // The kept form is digested, not the source's, because the read-back yields that form;
            // otherwise a value the target rewrites would look like a difference.
            digest.Add(kept);
            if (progress && digest.Rows() % kProgressEvery == 0) {
                progress(tables[t].name, digest.Rows(), tables[t].rows);
            }
        }
        // The closing report covers empty tables and those shorter than 8192 rows. A table of
        // exactly 8192 rows reports the same count twice.
        if (progress) {
            progress(tables[t].name, digest.Rows(), tables[t].rows);
        }
        summary.rows += digest.Rows();
    }
    // The rows are in; the target's own work, the check and the commit follow. A stop asked for
    // through the report is taken between those steps too, up to the commit.
    const auto reportDone = [&](size_t t) {
        if (progress) {
            progress(tables[t].name, digests[t].Rows(), tables[t].rows);
        }
    };
    try {
        target.Finish();
    } catch (const RowBreaksRule& e) {
        // Finish looks at the rows together, so there is no single row to name and 0 is passed in
        // its place.
        throw EDatabaseError(messages::RuleBrokenByFile(sourceName, e.Table(), 0, e.what()),
                             EDatabaseError::Kind::Constraint);
    }
    // With no tables, size() - 1 would wrap round to a huge index.
    if (!tables.empty()) {
        reportDone(tables.size() - 1);
    }

    std::unique_ptr<RegisterSource> copy = target.ReadBack();
    // The tables are paired by position below, so the counts must agree before digests is indexed
    // beside the copy.
    if (copy->Tables().size() != tables.size()) {
        throw EDatabaseError("Копия базы данных \"" + sourceName + "\" не совпала с ней: в копии " +
                             std::to_string(copy->Tables().size()) + " таблиц вместо " + std::to_string(tables.size()) +
                             ". Копия удалена.");
    }
    for (size_t t = 0; t < tables.size(); ++t) {
        reportDone(t);
        RowDigest written = ReadDigest(*copy, t);
        // The count is compared before the digest, so that lost or extra rows are reported with
        // both numbers rather than as differing values.
        if (written.Rows() != digests[t].Rows()) {
            throw EDatabaseError("Копия базы данных \"" + sourceName + "\" не совпала с ней: в таблице " +
                                 Quoted(tables[t].name) + " копии " + std::to_string(written.Rows()) +
                                 " строк вместо " + std::to_string(digests[t].Rows()) + ". Копия удалена.");
        }
        if (written != digests[t]) {
            throw EDatabaseError("Копия базы данных \"" + sourceName + "\" не совпала с ней: значения таблицы " +
                                 Quoted(tables[t].name) + " в копии отличаются от исходных. Копия удалена.");
        }
    }
    // The read-back is released before Commit, so that its reader no longer holds the copy when
    // the target publishes it.
    copy.reset();
    if (!tables.empty()) {
        reportDone(tables.size() - 1);
    }
    target.Commit();
    summary.tables = tables.size();
    return summary;
}

} // namespace arsenal::data
