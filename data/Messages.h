#pragma once
// Every sentence the datasets and the engine seam say to the user, one function each: the place
// to read or change how the program speaks. Each is a Russian sentence ending in a full stop that
// names the file, table, field or value concerned. The one English text, FieldNotFound, is the
// one the record editor's boxes are known by and stays as it is. The engines (sqlite/, the Access
// reader) keep their own sentences beside their codes, worded the same way.

#include <string>
#include <utility>
#include <vector>

namespace arsenal::data::messages {

// A name as every sentence quotes it: "Guns".
std::string Quoted(const std::string& name);
// A name or value too long to be read in a sentence (a link's parameter of kilobytes) by its
// start and its end, with its length: "xxxx…xxxx (60000 символов)"; a shorter one as it is.
std::string Shortened(const std::string& text);

// What an operating-system error number means, as a phrase to follow a colon ("нет прав
// доступа"); never the system's English text.
std::string SystemReason(int error);

// --- Datasets -------------------------------------------------------------------------------

// A dataset that has no connection string yet: nothing has been connected.
std::string NotConnected();
// A closed table or command dataset; `connected` says whether it has a connection string at all.
std::string TableClosed(const std::string& table, bool connected);
std::string QueryClosed(const std::string& dataSet, bool connected);
std::string DataSetClosed(const std::string& dataSet);
// Where a dataset's rows come from, to follow "нет" in a sentence: "в таблице "Guns"".
std::string InTable(const std::string& table);
std::string InQueryResult(const std::string& dataSet);
std::string InDataSet(const std::string& dataSet);
// What may be set only while a dataset is closed.
enum class ClosedOnly { ConnectionString, TableName, CommandText };
std::string ChangeWhileOpen(ClosedOnly property, const std::string& dataSet);
std::string NothingToPost(const std::string& dataSet);
// `where` is the dataset's subject: "в таблице "Guns"".
std::string NothingToDelete(const std::string& where);
std::string NoFilterField(const std::string& field, const std::string& where);
std::string NoOrderField(const std::string& field, const std::string& where);
std::string NoFindField(const std::string& field, const std::string& where);
std::string NoTableName(const std::string& dataSet);
// A post (`update`) or a delete of a row another program or user deleted, or changed, since it
// was read; `where` says where the row was kept: "в файле "..."".
std::string RowDeletedMeanwhile(const std::string& table, const std::string& where, bool update);
std::string RowChangedMeanwhile(const std::string& table, bool update);
// An edit refused as above, the user's typing kept in the row: `where` is the dataset's subject,
// `stored` the fields the user changed that the other program changed too, with their values now.
std::string RowChangedWhileEdited(const std::string& where,
                                  const std::vector<std::pair<std::string, std::string>>& stored);

// --- Fields ---------------------------------------------------------------------------------

std::string FieldNotFound(const std::string& field);
std::string FieldReadOnly(const std::string& field);
std::string FieldNotEditing(const std::string& field);
std::string NoFieldNumber(int index, int count);
// `expected` says what the field takes ("целое число").
std::string ValueUnfit(const std::string& value, const std::string& field, const std::string& expected);
std::string ValueTooLong(const std::string& value, const std::string& field, int size);
// A value of a field that refers to the rows of `table` by their `key`, where no row has it.
std::string NoReferencedRow(const std::string& value, const std::string& field, const std::string& table,
                            const std::string& key);
// A text typed into a date field that is no date; `forms` lists the forms a date may be typed in.
std::string NotADate(const std::string& value, const std::string& field, const std::string& forms);
// An exact decimal with more digits after the point than the field's `scale`, or more before it
// than `digits`.
std::string DecimalFractionTooLong(const std::string& value, const std::string& field, int scale);
std::string DecimalTooLarge(const std::string& value, const std::string& field, int digits);

// --- Parameters -----------------------------------------------------------------------------

std::string ParameterNotFound(const std::string& name);
std::string NoParameterNumber(int index, int count);

// --- Connection strings ---------------------------------------------------------------------

std::string NoProvider();
std::string ProviderUnsupported(const std::string& provider, const std::string& supported);
std::string NoDataSource();
std::string ConnectionPartWithoutValue(const std::string& part);
std::string ConnectionQuoteOpen(const std::string& key);
std::string ConnectionNoSemicolon(const std::string& key);

// --- Database files -------------------------------------------------------------------------

std::string NoFileNamed();
std::string FileNotFound(const std::string& path);
// The file's folder or the file itself cannot be looked at (stat failed with `error`).
std::string FileInaccessible(const std::string& path, int error);
std::string IsFolder(const std::string& path);
// A FIFO, a socket, a device: `kind` names it ("именованный канал (FIFO)").
std::string NotRegularFile(const std::string& path, const std::string& kind);
// What a file that is not a regular one is, by its mode, for the message that refuses it:
// "именованный канал (FIFO)".
std::string SpecialFileKind(unsigned mode);
std::string FileUnreadable(const std::string& path, int error);
std::string FileTooShort(const std::string& path, long long bytes, const std::string& what);
std::string NotADatabase(const std::string& path);
// A file whose own rows break a rule of its table: a field made required after rows were left
// empty, a check its rows were let past, a key twice. `row` counts from 1 in the order the table
// is read; 0: not one row. `rule` says which rule and how.
std::string RuleBrokenByFile(const std::string& path, const std::string& table, long long row, const std::string& rule);

} // namespace arsenal::data::messages
