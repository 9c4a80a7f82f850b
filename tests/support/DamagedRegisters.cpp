#include "DamagedRegisters.h"

#include "Registers.h"

#include <stdexcept>

namespace arsenal::test {

namespace {

unsigned BigEndian(const std::string& bytes, size_t at, int width) {
    unsigned v = 0;
    for (int i = 0; i < width; ++i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return v;
}

size_t PageSize(const std::string& file) {
    const unsigned size = BigEndian(file, 16, 2);
    return size == 1 ? 65536 : size;
}

// The pages an interior table page points to, in key order (the file format's b-tree page: its
// type 5, the cell count at 3, the right-most child at 8, the cell offsets from 12 on, each cell
// starting with its child's page number).
std::vector<unsigned> Children(const std::string& file, unsigned page) {
    const size_t size = PageSize(file);
    const size_t start = (page - 1) * size;
    const size_t header = start + (page == 1 ? 100 : 0);
    if (static_cast<unsigned char>(file[header]) != 5) {
        throw std::runtime_error("the table's top page is not an interior page: add rows");
    }
    std::vector<unsigned> children;
    const unsigned cells = BigEndian(file, header + 3, 2);
    for (unsigned c = 0; c < cells; ++c) {
        const unsigned offset = BigEndian(file, header + 12 + 2 * c, 2);
        children.push_back(BigEndian(file, start + offset, 4));
    }
    children.push_back(BigEndian(file, header + 8, 4));
    return children;
}

std::string PageBytes(const std::string& file, unsigned page) {
    return file.substr((page - 1) * PageSize(file), PageSize(file));
}

void PutPage(std::string& file, unsigned page, const std::string& bytes) {
    file.replace((page - 1) * PageSize(file), bytes.size(), bytes);
}

} // namespace

const std::vector<DamageCase>& DamageCases() {
    static const std::vector<DamageCase> cases = {
        {Damage::CutShort, "cut short", true},
        {Damage::SwappedPages, "two pages swapped", true},
        {Damage::ZeroedPage, "a page of zeros", true},
        {Damage::UnknownFormat, "a schema format no SQLite knows", true},
        {Damage::IndexLostRows, "an index that lost rows", false},
        {Damage::IndexExtraRows, "an index of rows that are gone", true},
        {Damage::StaleIndexValue, "a value changed under its index", false},
        {Damage::ZeroedIndexPage, "a page of zeros in an index no read goes through", false},
    };
    return cases;
}

// An index's entries and its table's rows made to disagree, each b-tree whole: `sql` changes the
// table while the index is out of the schema, its pages kept. SQLite's own writes keep the two
// agreeing; this goes round them through the schema, which each new connection reads anew.
void ChangeBehindIndex(const std::string& path, const std::string& index, const std::string& sql) {
    const std::string root = QueryOne(path, "SELECT rootpage FROM sqlite_schema WHERE name = '" + index + "'");
    const std::string made = QueryOne(path, "SELECT sql FROM sqlite_schema WHERE name = '" + index + "'");
    ExecSql(path, "PRAGMA writable_schema = ON; DELETE FROM sqlite_schema WHERE name = '" + index + "'");
    ExecSql(path, sql);
    ExecSql(path, "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES ('index', '" + index +
                      "', 'Kontrol', " + root + ", '" + made + "')");
}

std::string MakeDamagedRegister(const TempDir& dir, Damage damage, const std::string& name, int kontrolRows,
                                int pageSize) {
    const std::string path = MakeRegister(dir, name);
    ExecSql(path, "PRAGMA page_size = " + std::to_string(pageSize) +
                      "; VACUUM;"
                      "CREATE INDEX Kontrol_ID_S ON Kontrol (ID_S);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(kontrolRows) +
                      ") INSERT INTO Kontrol SELECT 1 + i % 2, 1 + i % 2, '2026-03-03 08:00:00', NULL FROM n;");
    const unsigned root = static_cast<unsigned>(std::stoul(QueryOne(path, "SELECT rootpage FROM sqlite_schema "
                                                                          "WHERE name = 'Kontrol'")));
    // An index wider than Kontrol_ID_S, through which SQLite counts the table, so that no read of
    // the rows goes through it.
    ExecSql(path, "CREATE INDEX Kontrol_taken ON Kontrol (Date_take, Date_put, ID_G)");
    const unsigned index = static_cast<unsigned>(std::stoul(QueryOne(path, "SELECT rootpage FROM sqlite_schema "
                                                                           "WHERE name = 'Kontrol_taken'")));
    switch (damage) {
    case Damage::IndexLostRows: // Kontrol is counted through Kontrol_ID_S, the narrowest
        ChangeBehindIndex(path, "Kontrol_ID_S", "INSERT INTO Kontrol SELECT * FROM Kontrol");
        return path;
    case Damage::IndexExtraRows:
        // The last row too: the count then says the keys have gaps, and no key stands for a position.
        ChangeBehindIndex(path, "Kontrol_ID_S",
                          "DELETE FROM Kontrol WHERE rowid % 50 = 0 OR rowid = (SELECT max(rowid) FROM Kontrol)");
        return path;
    case Damage::StaleIndexValue:
        ChangeBehindIndex(path, "Kontrol_taken",
                          "UPDATE Kontrol SET Date_take = '2026-03-04 09:00:00' WHERE rowid = 7");
        return path;
    default:
        break;
    }
    std::string file = ReadBytes(path);
    const std::vector<unsigned> leaves = Children(file, root);
    switch (damage) {
    case Damage::CutShort:
        file.resize(file.size() - PageSize(file) / 2);
        break;
    case Damage::SwappedPages: {
        const std::string top = PageBytes(file, root);
        PutPage(file, root, PageBytes(file, leaves[1]));
        PutPage(file, leaves[1], top);
        break;
    }
    case Damage::ZeroedPage:
        PutPage(file, leaves[leaves.size() / 2], std::string(PageSize(file), '\0'));
        break;
    case Damage::ZeroedIndexPage:
        PutPage(file, index, std::string(PageSize(file), '\0'));
        break;
    case Damage::UnknownFormat:
        file[47] = 7; // the last of the four bytes at 44
        break;
    default:
        break;
    }
    WriteBytes(path, file);
    return path;
}

} // namespace arsenal::test
