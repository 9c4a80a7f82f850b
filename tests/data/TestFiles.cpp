#include "TestFiles.h"

#include "data/DatabaseError.h"

namespace arsenal::test {

std::string MakeRegister(const TempDir& dir, const std::string& name) {
    std::string file = dir.Path(name);
    ExecSql(file, R"(
        CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20),
                                 Adress TEXT(100), License TEXT(30));
        CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50) NOT NULL, "№_Identifick" TEXT(30) UNIQUE,
                           ID_S INTEGER REFERENCES Sotrudniki (ID_S));
        CREATE TABLE Kontrol (ID_S INTEGER REFERENCES Sotrudniki (ID_S), ID_G INTEGER REFERENCES Guns (ID_G),
                              Date_take DATETIME, Date_put DATETIME);
        INSERT INTO Sotrudniki VALUES (1, 'Иванов Иван Иванович', '+7 (912) 000-00-01', 'г. Москва', 'УЧО 77 № 1');
        INSERT INTO Sotrudniki VALUES (2, 'Петрова Ольга Сергеевна', '+7 (912) 000-00-02', 'г. Химки', 'УЧО 77 № 2');
        INSERT INTO Sotrudniki VALUES (3, 'Сидоров Пётр Ильич', NULL, NULL, NULL);
        INSERT INTO Guns VALUES (1, 'ИЖ-71', 'ИЛ 001', 1);
        INSERT INTO Guns VALUES (2, 'МР-133', 'ИЛ 002', 2);
        INSERT INTO Guns VALUES (3, 'Сайга-410К', 'ИЛ 003', NULL);
        INSERT INTO Kontrol VALUES (1, 1, '2026-03-01 08:00:00', '2026-03-01 20:00:00');
        INSERT INTO Kontrol VALUES (2, 2, '2026-03-02 00:00:00', NULL);
    )");
    return file;
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "";
}

} // namespace arsenal::test
