/*
 * Builds the sentences that tell a user why a data operation was refused or failed, nearly all of
 * them in Russian. The functions keep no state: each returns a new string made from its arguments.
 * Some return whole sentences, others fragments that begin in lower case and have no full stop, so
 * that they fit into the middle of a sentence. Names pass through one quoting helper and system
 * error codes through one translation, so the same thing is worded the same way wherever it
 * appears.
 */
#include "data/Messages.h"

#include <cerrno>
#include <sys/stat.h>

namespace arsenal::data::messages {

namespace {

// The shared opening of the messages about a row that was not saved (`update` true) or not deleted
// (false). It ends with a colon and a space, so what is appended must begin in lower case and
// bring its own full stop.
std::string RowNotWritten(const std::string& table, bool update) {
    return "Строку таблицы " + Quoted(table) + " не удалось " + (update ? "сохранить" : "удалить") + ": ";
}

} // namespace

// The name goes in unchanged, quotes inside it not doubled: the result is text for people to read,
// not an SQL identifier.
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Lengths here are counted in characters, not bytes. A text of 100 characters comes back whole;
// one of 150 becomes its first 60, an ellipsis, its last 30 and the note that it had 150.
std::string Shortened(const std::string& text) {
    constexpr size_t kHead = 60, kTail = 30;
    // Where each character starts (UTF-8), so that no character is cut.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 the bytes that continue a character have the form 10xxxxxx, which the mask
        // turns into 0x80; any other byte starts one. Ж is D0 96: D0 gives C0 and is recorded, 96
        // gives 80 and is passed over.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    // The ten spare characters keep a text from being cut when the ellipsis and the count would
    // take about as much room as the cut saves. Past this test there are at least 101 starts, so
    // both indexes below exist and the tail begins after the head: with 101 characters, at 71
    // against 60.
    if (starts.size() <= kHead + kTail + 10) {
        return text;
    }
    return text.substr(0, starts[kHead]) + "…" + text.substr(starts[starts.size() - kTail]) + " (" +
           std::to_string(starts.size()) + " символов)";
}

// Turns an errno value into a fragment without a full stop; FileInaccessible and FileUnreadable
// put it after a colon and close the sentence themselves.
std::string SystemReason(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case ENOENT:
        return "нет такого файла или папки";
    case ENOTDIR:
        return "часть пути — не папка";
    case ELOOP:
        return "в пути слишком много символических ссылок";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EIO:
        return "ошибка ввода-вывода на диске";
    case EROFS:
        return "диск доступен только для чтения";
    // A used-up disk quota is told as a full disk, since either way there is no room left to
    // write.
    case ENOSPC:
    case EDQUOT:
        return "нет места на диске";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case ENOMEM:
        return "не хватает памяти";
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so giving it a case of its own would not
    // compile there.
    case EAGAIN:
        return "системе не хватает ресурсов";
    case EBUSY:
    case ETXTBSY:
        return "файл занят";
    case EISDIR:
        return "это папка";
    case ENXIO:
    case ENODEV:
        return "устройство недоступно";
    case EFBIG:
    case EOVERFLOW:
        return "файл слишком большой";
    case EINTR:
        return "действие прервано";
    default:
        // The number is kept so that an error without wording here can still be looked up.
        return "системная ошибка номер " + std::to_string(error);
    }
}

std::string NotConnected() {
    return "База данных не подключена: сначала подключитесь к файлу базы данных.";
}

// An empty name gives the sentence without a name instead of a pair of empty quotes. The missing
// connection is added as the reason when `connected` is false.
std::string TableClosed(const std::string& table, bool connected) {
    const std::string closed = table.empty() ? "Таблица не открыта" : "Таблица " + Quoted(table) + " не открыта";
    return closed + (connected ? "." : ": база данных не подключена.");
}

std::string QueryClosed(const std::string& dataSet, bool connected) {
    return "Набор данных " + Quoted(dataSet) +
           " закрыт: " + (connected ? "его запрос не выполнен." : "база данных не подключена.");
}

std::string DataSetClosed(const std::string& dataSet) {
    return "Набор данных " + Quoted(dataSet) + " закрыт.";
}

// This phrase and the two after it say where something is, and suit the `where` parameters below:
// with table A, NothingToDelete gives: Удалять нечего: в таблице "A" нет строк.
std::string InTable(const std::string& table) {
    return "в таблице " + Quoted(table);
}

std::string InQueryResult(const std::string& dataSet) {
    return "в результате запроса набора данных " + Quoted(dataSet);
}

std::string InDataSet(const std::string& dataSet) {
    return "в наборе данных " + Quoted(dataSet);
}

std::string ChangeWhileOpen(ClosedOnly property, const std::string& dataSet) {
    // The last branch takes every value but the two tested, so a property added to ClosedOnly
    // would be called the command text until it gets a branch here.
    const char* what = property == ClosedOnly::ConnectionString ? "строку подключения"
                       : property == ClosedOnly::TableName      ? "имя таблицы"
                                                                : "текст команды";
    return std::string("Нельзя изменить ") + what + " открытого набора данных " + Quoted(dataSet) +
           ": сначала закройте его.";
}

std::string NothingToPost(const std::string& dataSet) {
    return "Строка набора данных " + Quoted(dataSet) + " не редактируется: сохранять нечего.";
}

std::string NothingToDelete(const std::string& where) {
    return "Удалять нечего: " + where + " нет строк.";
}

std::string NoFilterField(const std::string& field, const std::string& where) {
    return "Нельзя отобрать строки по полю " + Quoted(field) + ": " + where + " нет такого поля.";
}

std::string NoOrderField(const std::string& field, const std::string& where) {
    return "Нельзя упорядочить строки по полю " + Quoted(field) + ": " + where + " нет такого поля.";
}

std::string NoFindField(const std::string& field, const std::string& where) {
    return "Нельзя искать по полю " + Quoted(field) + ": " + where + " нет такого поля.";
}

std::string NoTableName(const std::string& dataSet) {
    return "Не задано имя таблицы набора данных " + Quoted(dataSet) + ".";
}

std::string RowDeletedMeanwhile(const std::string& table, const std::string& where, bool update) {
    return RowNotWritten(table, update) + "её уже нет " + where +
           ", её удалила другая программа или другой пользователь.";
}

std::string RowChangedMeanwhile(const std::string& table, bool update) {
    return RowNotWritten(table, update) +
           "после того как она была прочитана, её изменила другая программа или другой пользователь. "
           "Отмените изменения и обновите данные, чтобы увидеть её нынешние значения.";
}

// `stored` holds pairs of a field's name and the value it has now. They are joined with commas
// into one sentence, which is left out when the list is empty.
std::string RowChangedWhileEdited(const std::string& where,
                                  const std::vector<std::pair<std::string, std::string>>& stored) {
    // A long value is told by its start: the box shows the whole sentence.
    constexpr size_t kShown = 80;
    std::string now;
    for (const auto& [field, value] : stored) {
        std::string shown = value;
        // The limit counts bytes, unlike the one in Shortened: 80 bytes are about 40 Cyrillic
        // letters.
        if (shown.size() > kShown) {
            size_t cut = kShown;
            // `shown[cut]` is the first byte to be dropped; while it continues a character, the
            // cut moves back to that character's start. If a letter takes bytes 79 and 80, the cut
            // goes from 80 to 79 and the whole letter is left out.
            while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            shown = shown.substr(0, cut) + "…";
        }
        now += (now.empty() ? "" : ", ") + std::string("в поле ") + Quoted(field) + " — " +
               (value.empty() ? std::string("пусто") : Quoted(shown));
    }
    return "Строка " + where +
           " не сохранена: пока вы её правили, её изменила другая программа или другой пользователь." +
           (now.empty() ? "" : " Сейчас " + now + ".") +
           " Введённое вами осталось в строке, остальные поля показаны такими, какие они сейчас: сохраните строку "
           "ещё раз, чтобы записать введённое поверх, или отмените изменения, чтобы оставить сохранённое.";
}

std::string FieldNotFound(const std::string& field) {
    return "Field '" + field + "' not found";
}

std::string FieldReadOnly(const std::string& field) {
    return "Поле " + Quoted(field) + " нельзя изменить: оно только для чтения.";
}

std::string FieldNotEditing(const std::string& field) {
    return "Поле " + Quoted(field) + " нельзя изменить: строка не редактируется.";
}

// `index` is shown as it was passed, with no shift between counting from zero and from one.
std::string NoFieldNumber(int index, int count) {
    return "Поля с номером " + std::to_string(index) + " нет: полей " + std::to_string(count) + ".";
}

// `expected` finishes the sentence after the word нужно, so it must come in lower case and without
// a full stop.
std::string ValueUnfit(const std::string& value, const std::string& field, const std::string& expected) {
    return "Значение " + Quoted(value) + " не подходит для поля " + Quoted(field) + ": нужно " + expected + ".";
}

std::string NoReferencedRow(const std::string& value, const std::string& field, const std::string& table,
                            const std::string& key) {
    return "Поле " + Quoted(field) + " может ссылаться только на строку таблицы " + Quoted(table) + ", а строки с " +
           key + " = " + value + " в ней нет.";
}

std::string NotADate(const std::string& value, const std::string& field, const std::string& forms) {
    return "В поле " + Quoted(field) + " нужна дата, а " + Quoted(value) + " — не дата. Введите её так: " + forms + ".";
}

std::string ValueTooLong(const std::string& value, const std::string& field, int size) {
    return "Значение поля " + Quoted(field) + " длиннее " + std::to_string(size) + " символов: " + Quoted(value) + ".";
}

std::string DecimalFractionTooLong(const std::string& value, const std::string& field, int scale) {
    // A scale of zero has its own wording, because "at most 0 digits after the comma" would be a
    // clumsy way to say that the field holds whole numbers.
    if (scale == 0) {
        return "Значение " + Quoted(value) + " не подходит для поля " + Quoted(field) +
               ": поле хранит только целые числа, без дробной части.";
    }
    return "Значение " + Quoted(value) + " не подходит для поля " + Quoted(field) + ": поле хранит не больше " +
           std::to_string(scale) + " цифр после запятой, а лишние цифры были бы потеряны.";
}

// `digits` is the number of places before the decimal comma, not the field's whole precision: for
// ten digits with two of them after the comma it is 8.
std::string DecimalTooLarge(const std::string& value, const std::string& field, int digits) {
    return "Значение " + Quoted(value) + " слишком велико для поля " + Quoted(field) + ": поле хранит не больше " +
           std::to_string(digits) + " цифр до запятой.";
}

std::string ParameterNotFound(const std::string& name) {
    return "В запросе нет параметра " + Quoted(name) + ".";
}

std::string NoParameterNumber(int index, int count) {
    return "Параметра с номером " + std::to_string(index) + " нет: параметров " + std::to_string(count) + ".";
}

std::string NoProvider() {
    return "В строке подключения не указан поставщик данных (Provider).";
}

std::string ProviderUnsupported(const std::string& provider, const std::string& supported) {
    return "Поставщик данных " + Quoted(provider) + " не поддерживается: нужен " + supported + ".";
}

std::string NoDataSource() {
    return "В строке подключения не указан файл базы данных (Data Source).";
}

std::string ConnectionPartWithoutValue(const std::string& part) {
    return "В строке подключения часть " + Quoted(part) + " не имеет вида ключ=значение.";
}

std::string ConnectionQuoteOpen(const std::string& key) {
    return "В строке подключения не закрыта кавычка в значении " + Quoted(key) + ".";
}

std::string ConnectionNoSemicolon(const std::string& key) {
    return "В строке подключения после значения " + Quoted(key) + " в кавычках нет \";\".";
}

std::string NoFileNamed() {
    return "Не указан файл базы данных.";
}

std::string FileNotFound(const std::string& path) {
    return "Файл " + Quoted(path) + " не найден.";
}

std::string FileInaccessible(const std::string& path, int error) {
    // A refusal is blamed here on the folder the file lies in, while FileUnreadable blames the
    // same two codes on the right to read the file itself. Which function to call therefore
    // depends on the step that failed: reaching the file or reading it.
    if (error == EACCES || error == EPERM) {
        return "Файл " + Quoted(path) + " недоступен: нет прав доступа к папке, в которой он лежит.";
    }
    return "Файл " + Quoted(path) + " недоступен: " + SystemReason(error) + ".";
}

std::string IsFolder(const std::string& path) {
    return Quoted(path) + " — это папка, а не файл базы данных.";
}

std::string NotRegularFile(const std::string& path, const std::string& kind) {
    return Quoted(path) + " — это " + kind + ", а не файл базы данных.";
}

// Takes a mode as stat gives it; the macros look at the file type bits, so the permission bits may
// stay in. The result is a noun phrase that fits the `kind` of NotRegularFile.
std::string SpecialFileKind(unsigned mode) {
    if (S_ISDIR(mode)) {
        return "папка";
    }
    if (S_ISFIFO(mode)) {
        return "именованный канал (FIFO)";
    }
    if (S_ISSOCK(mode)) {
        return "сокет";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "файл устройства";
    }
    // Whatever matched no test above ends here, a regular file's mode too, so the caller must have
    // ruled that out before asking.
    return "не обычный файл";
}

std::string FileUnreadable(const std::string& path, int error) {
    if (error == EACCES || error == EPERM) {
        return "Файл " + Quoted(path) + " не удаётся прочитать: нет прав на его чтение.";
    }
    return "Файл " + Quoted(path) + " не удаётся прочитать: " + SystemReason(error) + ".";
}

std::string FileTooShort(const std::string& path, long long bytes, const std::string& what) {
    return "Файл " + Quoted(path) + " слишком короткий (" + std::to_string(bytes) + " байт): " + what + ".";
}

// Rows count from one: row 12 is named in the sentence, while zero or a negative number means the
// row is not known and leaves that part out. `rule` comes without a full stop.
std::string RuleBrokenByFile(const std::string& path, const std::string& table, long long row,
                             const std::string& rule) {
    return "Файл " + Quoted(path) + " нарушает правило своей же таблицы " + Quoted(table) +
           (row > 0 ? " в строке " + std::to_string(row) : std::string()) + ": " + rule + ".";
}

std::string NotADatabase(const std::string& path) {
    return "Файл " + Quoted(path) +
           " не является базой данных (ни SQLite, ни Access, ни ссылкой на сервер PostgreSQL).";
}

} // namespace arsenal::data::messages
