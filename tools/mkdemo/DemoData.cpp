/*
 * Invents employees, weapons and a log of weapon use from a fixed random sequence and writes them
 * to a new SQLite file. GenerateDemo makes the rows and hands them to a DemoSink; SqliteSink is
 * the one that fills a file. Rows reach the sink parents first, as the foreign keys need. Times
 * are minutes since 1970 while the log is built and become text only when a row is handed over.
 * WriteDemoDatabase fills a temporary file in one transaction, closes it and renames it over the
 * target.
 */
#include "tools/mkdemo/DemoData.h"

#include "data/ValueFormat.h"
#include "data/sqlite/PeriodOfUse.h"
#include "data/sqlite/Sqlite.h"
#include "data/sqlite/Transaction.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace arsenal::tools {

namespace {

using arsenal::data::Execute;
using arsenal::data::Statement;
using arsenal::data::Transaction;

// The UNIQUE serial is why GenerateDemo must not repeat one. SQLite does not enforce the lengths
// in TEXT(50), and a DATETIME column keeps a time as the text it is given.
const char* const kSchema = R"(
CREATE TABLE Sotrudniki (
    ID_S INTEGER PRIMARY KEY,
    FIO TEXT(50) NOT NULL,
    Telefon TEXT(20),
    Adress TEXT(100),
    License TEXT(30)
);
CREATE TABLE Guns (
    ID_G INTEGER PRIMARY KEY,
    Model_guns TEXT(50) NOT NULL,
    "№_Identifick" TEXT(30) UNIQUE,
    ID_S INTEGER REFERENCES Sotrudniki (ID_S)
);
CREATE TABLE Kontrol (
    ID_S INTEGER REFERENCES Sotrudniki (ID_S),
    ID_G INTEGER REFERENCES Guns (ID_G),
    Date_take DATETIME,
    Date_put DATETIME
);
CREATE INDEX Guns_ID_S ON Guns (ID_S);
CREATE INDEX Kontrol_ID_S ON Kontrol (ID_S);
CREATE INDEX Kontrol_ID_G ON Kontrol (ID_G);
)";

// The surnames end in -ов, -ев, -ёв or -ин, so GenerateDemo gets the feminine form by adding "а":
// Иванов, Иванова. A surname in -ский would need a form of its own.
const char* const kMaleSurnames[] = {"Иванов",   "Смирнов", "Кузнецов", "Попов",   "Васильев", "Петров",   "Соколов",
                                     "Михайлов", "Новиков", "Фёдоров",  "Морозов", "Волков",   "Алексеев", "Лебедев",
                                     "Семёнов",  "Егоров",  "Павлов",   "Козлов",  "Степанов", "Николаев", "Орлов",
                                     "Андреев",  "Макаров", "Никитин",  "Захаров", "Зайцев",   "Соловьёв", "Борисов"};
const char* const kMaleNames[] = {"Александр",  "Алексей", "Андрей", "Сергей", "Дмитрий", "Владимир", "Николай",
                                  "Игорь",      "Олег",    "Михаил", "Виктор", "Евгений", "Павел",    "Юрий",
                                  "Константин", "Роман",   "Артём",  "Денис",  "Василий", "Геннадий"};
const char* const kMalePatronymics[] = {"Александрович", "Алексеевич", "Андреевич",   "Сергеевич", "Дмитриевич",
                                        "Владимирович",  "Николаевич", "Игоревич",    "Олегович",  "Михайлович",
                                        "Викторович",    "Евгеньевич", "Павлович",    "Юрьевич",   "Петрович",
                                        "Иванович",      "Васильевич", "Геннадьевич", "Борисович", "Анатольевич"};
const char* const kFemaleNames[] = {"Елена", "Ольга", "Наталья", "Татьяна", "Ирина", "Светлана", "Марина", "Анна"};
const char* const kFemalePatronymics[] = {"Александровна", "Сергеевна", "Викторовна", "Николаевна",
                                          "Владимировна",  "Петровна",  "Игоревна",   "Михайловна"};
const char* const kStreets[] = {"ул. Ленина",        "ул. Гагарина",    "пр-т Мира",      "ул. Советская",
                                "ул. Садовая",       "ул. Лесная",      "ул. Школьная",   "ул. Молодёжная",
                                "ул. Пушкина",       "ул. Кирова",      "ул. Строителей", "ул. Новая",
                                "ул. Первомайская",  "ул. Октябрьская", "пр-т Ветеранов", "ул. Заводская",
                                "Партизанский пер.", "ул. Маяковского", "ул. Чехова",     "ул. Дзержинского"};
// Repeats act as weights: about three addresses in ten are in Moscow.
const char* const kCities[] = {"г. Москва",   "г. Москва",   "г. Москва",  "г. Химки",   "г. Мытищи",
                               "г. Балашиха", "г. Подольск", "г. Люберцы", "г. Королёв", "г. Красногорск"};
// Service weapons a private security firm is allowed to carry.
const char* const kModels[] = {"ИЖ-71",   "ИЖ-71-100",      "МР-71",       "Сайга-410К-02", "МР-133",  "МР-153",
                               "ИЖ-81КМ", "Вепрь-12 Молот", "Айсберг РСА", "МР-471",        "ТОЗ-106", "Сайга-12С"};
const char* const kSerialLetters[] = {"АГ", "БЕ", "ВН", "ГК", "ДМ", "ЕС", "ЖТ", "ИЛ", "КР", "ХА"};

// A fixed sequence, so that every run writes the same data.
class Random {
public:
    // Each xorshift line can be undone, so a state that starts other than zero never becomes zero,
    // where the sequence would stick. A draw added or removed in GenerateDemo changes the data
    // drawn after it.
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 16);
    }
    // Gives 0 to n - 1; n is the divisor and must be above zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    template <class T, size_t N> const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

std::string Digits(Random& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += static_cast<char>('0' + r.Below(10));
    }
    return s;
}

// Days since 1970-01-01 to a calendar date.
arsenal::data::DateTime FromMinutes(std::int64_t minutes) {
    // The input is minutes, split into whole days and the minute of the day. For -1 the division
    // gives day 0, minute -1, which the correction turns into day -1, 23:59.
    std::int64_t days = minutes / 1440;
    int minuteOfDay = static_cast<int>(minutes % 1440);
    if (minuteOfDay < 0) { // before 1970: the division rounded towards zero
        minuteOfDay += 1440;
        --days;
    }
    // Days now count from 1 March of year 0, so that a leap day ends the counted year. An era is
    // 400 years, 146097 days. For 1 January 1970 the count is 719468: era 4, year 369, day 306,
    // month index 10, hence January; the year is 1600 + 369, plus 1 because January and February
    // belong to the next calendar year.
    days += 719468;
    std::int64_t era = days / 146097;
    unsigned doe = static_cast<unsigned>(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    arsenal::data::DateTime dt;
    dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    dt.year = static_cast<int>(yoe + era * 400 + (dt.month <= 2 ? 1 : 0));
    dt.hour = minuteOfDay / 60;
    dt.minute = minuteOfDay % 60;
    return dt;
}

// The inverse of FromMinutes for midnight of a date. 14 December 2026 is year 26 of era 5, day 288
// counted from March, which makes 20801 days since 1970.
std::int64_t MinutesOf(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    std::int64_t era = y / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (era * 146097 + doe - 719468) * 1440;
}

struct Period {
    int employee;
    int gun;
    std::int64_t take;
    std::int64_t put;
    bool out; // not put back yet
};

// Writes the rows into the SQLite file through prepared statements.
class SqliteSink : public DemoSink {
public:
    SqliteSink(sqlite3* db, const std::string& path)
        : employee_(db, "INSERT INTO Sotrudniki (ID_S, FIO, Telefon, Adress, License) VALUES (?, ?, ?, ?, ?)", path),
          gun_(db, "INSERT INTO Guns (ID_G, Model_guns, \"№_Identifick\", ID_S) VALUES (?, ?, ?, ?)", path),
          use_(db, "INSERT INTO Kontrol (ID_S, ID_G, Date_take, Date_put) VALUES (?, ?, ?, ?)", path) {}

    void Employee(const DemoEmployee& e) override {
        employee_.BindInteger(1, e.id);
        employee_.BindText(2, e.fio);
        employee_.BindText(3, e.phone);
        employee_.BindText(4, e.address);
        employee_.BindText(5, e.license);
        employee_.Step();
        // SQLite refuses new values for a statement that has run and was not reset.
        employee_.Reset();
    }
    void Gun(const DemoGun& g) override {
        gun_.BindInteger(1, g.id);
        gun_.BindText(2, g.model);
        gun_.BindText(3, g.serial);
        // Employee numbers start at 1, so a stored 0 would break the reference to Sotrudniki.
        if (g.holder) {
            gun_.BindInteger(4, g.holder);
        } else {
            gun_.Bind(4, arsenal::data::Value());
        }
        gun_.Step();
        gun_.Reset();
    }
    void Use(const DemoUse& u) override {
        use_.BindInteger(1, u.employee);
        use_.BindInteger(2, u.gun);
        use_.BindText(3, u.take);
        if (u.put.empty()) {
            use_.Bind(4, arsenal::data::Value());
        } else {
            use_.BindText(4, u.put);
        }
        use_.Step();
        use_.Reset();
    }

private:
    Statement employee_, gun_, use_;
};

} // namespace

void GenerateDemo(const DemoOptions& o, DemoSink& sink) {
    Random r;
    for (int i = 1; i <= o.employees; ++i) {
        std::string fio;
        if (r.Below(8) == 0) {
            fio = std::string(r.Pick(kMaleSurnames)) + "а " + r.Pick(kFemaleNames) + " " + r.Pick(kFemalePatronymics);
        } else {
            fio = std::string(r.Pick(kMaleSurnames)) + " " + r.Pick(kMaleNames) + " " + r.Pick(kMalePatronymics);
        }
        std::string phone = "+7 (9" + Digits(r, 2) + ") " + Digits(r, 3) + "-" + Digits(r, 2) + "-" + Digits(r, 2);
        std::string address = std::string(r.Pick(kCities)) + ", " + r.Pick(kStreets) + ", д. " +
                              std::to_string(1 + r.Below(120)) + ", кв. " + std::to_string(1 + r.Below(300));
        std::string license = "УЧО " + Digits(r, 2) + " № " + Digits(r, 7);
        sink.Employee({i, fio, phone, address, license});
    }
    // Indexed by weapon number, so entry 0 is unused. The log below reads it again to favour the
    // holder.
    std::vector<int> holder(static_cast<size_t>(o.guns) + 1, 0);
    for (int g = 1; g <= o.guns; ++g) {
        const std::string model = r.Pick(kModels);
        // Unique by construction: the running number is part of the serial.
        char serial[32];
        std::snprintf(serial, sizeof serial, "%s %02d%05d", r.Pick(kSerialLetters), 90 + r.Below(10), 10000 + g * 137);
        // About one weapon in six stays without a holder. The employee count is tested first
        // because Below cannot take zero.
        if (o.employees > 0 && r.Below(6) != 0) {
            holder[static_cast<size_t>(g)] = 1 + r.Below(o.employees);
        }
        sink.Gun({g, model, serial, holder[static_cast<size_t>(g)]});
    }
    // The code below divides by the number of weapons and draws below the number of employees, so
    // neither may be zero.
    if (o.kontrolRows == 0 || o.guns == 0 || o.employees == 0) {
        return;
    }
    // Each weapon's periods follow one another: taken at the start of a shift, put back at its end.
    // The latest period of a few weapons is still open. The log spans ten years at most, but is
    // never denser than a firm writes it (kRowsPerDay): a larger log reaches further back, as a
    // register kept for longer does, and a week holds as many rows in a log of ten million as in
    // one of a million.
    constexpr std::int64_t kRowsPerDay = 300;
    std::int64_t end = MinutesOf(2026, 12, 14) + 8 * 60;
    // Rounded up, so the last weapons may get no rows. By default 500 rows over 60 weapons make 9
    // each: weapons 1 to 55 take 495, weapon 56 the last 5.
    int perGun = (o.kontrolRows + o.guns - 1) / o.guns;
    // A slot is the time set aside for one period of a weapon, here three days at most. A million
    // rows over 60 weapons make 16667 each, and ten years divided by that gives 315 minutes.
    std::int64_t slot = std::min<std::int64_t>(72 * 60, 10LL * 365 * 1440 / std::max(perGun, 1));
    // For 60 weapons the density limit is 288 minutes, which makes 300 rows a day. With ten
    // million rows it replaces the 31 minutes that ten years would allow.
    slot = std::max<std::int64_t>({slot, o.guns * 1440 / kRowsPerDay, 60});
    std::vector<Period> periods;
    periods.reserve(static_cast<size_t>(o.kontrolRows));
    for (int g = 1; g <= o.guns && static_cast<int>(periods.size()) < o.kontrolRows; ++g) {
        int n = std::min(perGun, o.kontrolRows - static_cast<int>(periods.size()));
        // Counted back, so that each weapon's last slot closes at the same end however many rows
        // it has.
        std::int64_t t = end - n * slot;
        for (int k = 0; k < n; ++k) {
            std::int64_t take;
            std::int64_t length;
            if (slot >= 36 * 60) {
                // A day or a night shift: taken at 08:00 or 20:00, put back 12 or 24 hours later.
                std::int64_t day = (t + k * slot) / 1440 * 1440;
                take = day + (r.Below(2) ? 8 * 60 : 20 * 60) + 5 * r.Below(6);
                length = (r.Below(3) ? 12 * 60 : 24 * 60) - 30 + 5 * r.Below(12);
                // The shift hour may come before the slot's start and is then moved up to it. The
                // next line puts the weapon back at least 5 minutes before the next slot, so its
                // periods do not overlap. In a 36-hour slot from midnight, a weapon taken at 20:25
                // still has 15 hours 30 minutes.
                take = std::max(take, t + k * slot);
                length = std::min(length, t + (k + 1) * slot - take - 5);
            } else {
                // Taken in the first quarter of the slot and put back at seven tenths of it: in a
                // slot of 315 minutes, taken 0 to 75 minutes in and put back at 220.
                take = t + k * slot + 5 * r.Below(static_cast<int>(slot / 20) + 1);
                length = std::max<std::int64_t>(slot * 7 / 10 - (take - (t + k * slot)), 15);
            }
            // Only a weapon's last period may be open, or it would be taken again while still out.
            // By default these are weapons 12, 24, 36 and 48.
            bool open = k == n - 1 && g % 12 == 0;
            // The holder takes the weapon about three times in four; otherwise, or when it has no
            // holder, the employee is drawn from all of them.
            int who = holder[static_cast<size_t>(g)] && r.Below(4) != 0 ? holder[static_cast<size_t>(g)]
                                                                        : 1 + r.Below(o.employees);
            periods.push_back({who, g, take, take + length, open});
        }
    }
    std::sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) { return a.take < b.take; });
    for (const Period& p : periods) {
        sink.Use({p.employee, p.gun, arsenal::data::FormatDateTimeStorage(FromMinutes(p.take)),
                  p.out ? std::string() : arsenal::data::FormatDateTimeStorage(FromMinutes(p.put))});
    }
}

void WriteDemoDatabase(const std::string& path, const DemoOptions& options) {
    std::string temp = path + ".new";
    // A file left by an interrupted run would be opened with its tables, and CREATE TABLE would
    // fail.
    std::remove(temp.c_str());
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually gives a connection even when opening fails; it is owned before the test
        // so that it gets closed, after its message is read.
        arsenal::data::SqliteHandle db(raw);
        if (rc != SQLITE_OK) {
            throw std::runtime_error("не удаётся создать файл \"" + temp + "\": " + sqlite3_errmsg(raw));
        }
        try {
            // Set before the transaction, since SQLite ignores foreign_keys inside one. With the
            // journal off a rollback cannot be relied on, so the handler below deletes the file
            // instead.
            Execute(db.get(), "PRAGMA foreign_keys = ON; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", temp);
            Transaction tx(db.get(), temp, Transaction::Lock::Deferred);
            Execute(db.get(), kSchema, temp);
            SqliteSink sink(db.get(), temp);
            GenerateDemo(options, sink);
            // After the rows: an index is built faster over all of them than row by row.
            for (const auto& index : arsenal::data::sqlite::PeriodIndexes("Kontrol", "Date_take", "Date_put")) {
                Execute(db.get(), index.sql, temp);
            }
            tx.Commit();
        } catch (...) {
            // The sink's statements and the transaction are already destroyed here, so the
            // connection can close before its file is removed.
            db.reset();
            std::remove(temp.c_str());
            throw;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("не удаётся записать файл \"" + path + "\".");
    }
}

} // namespace arsenal::tools
