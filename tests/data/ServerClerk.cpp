// A second clerk as a program of its own, for the tests of several clerks on one server register:
// it opens a table through the datasets as the windows do, gets ready, waits for "go" on its
// standard input, posts, and tells what happened on its standard output.
//
//   server_clerk LINK update TABLE RECNO FIELD VALUE   edits the row at RECNO, then posts
//   server_clerk LINK delete TABLE RECNO               deletes the row at RECNO
//   server_clerk LINK insert-log COUNT ID_S            posts COUNT new Kontrol rows of that ID_S
//
// Prints "ready", then "stored" (with the number of rows for insert-log) or "refused KIND MESSAGE".

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <iostream>
#include <string>

namespace {

void Ready() {
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    const std::string action = argv[2];
    TADOTable table;
    table.SetConnectionString(arsenal::data::BuildConnectionString(argv[1]));
    try {
        if (action == "update" && argc == 7) {
            table.SetTableName(argv[3]);
            table.Open();
            table.SetRecNo(std::stoll(argv[4]));
            table.Edit();
            table.FieldByName(argv[5])->SetAsString(argv[6]);
            Ready();
            table.Post();
            std::cout << "stored" << std::endl;
        } else if (action == "delete" && argc == 5) {
            table.SetTableName(argv[3]);
            table.Open();
            table.SetRecNo(std::stoll(argv[4]));
            Ready();
            table.Delete();
            std::cout << "stored" << std::endl;
        } else if (action == "insert-log" && argc == 5) {
            table.SetTableName("Kontrol");
            table.Open();
            Ready();
            const int count = std::stoi(argv[3]);
            for (int i = 0; i < count; ++i) {
                table.Insert();
                table.FieldByName("ID_S")->SetAsString(argv[4]);
                table.FieldByName("ID_G")->SetAsString(argv[4]);
                table.FieldByName("Date_take")
                    ->SetAsString("01.06.2026 " + std::to_string(i / 60 + 8) + ":" + std::to_string(i % 60));
                table.Post();
            }
            std::cout << "stored " << count << std::endl;
        } else {
            return 2;
        }
    } catch (const EDatabaseError& e) {
        std::cout << "refused " << static_cast<int>(e.GetKind()) << " " << e.what() << std::endl;
    }
    return 0;
}
