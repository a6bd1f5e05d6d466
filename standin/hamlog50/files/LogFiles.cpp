/*
 * Maps the two HAMLOG tables to plain structs and back. logFieldSpecs ties each log field's name
 * and width to a LogContact member. logFields, LogSchema, writeLog and readLog all walk that one
 * array by index, so values and fields stay in the same order. LogSchema finds the log's fields by
 * name in an existing table and keeps the full layout for building records. The master uses its
 * own fixed CODE, QTH and KANA fields.
 */
#include "files/LogFiles.h"

#include <algorithm>

namespace hamlog {

std::filesystem::path logPath(const std::filesystem::path& folder) { return folder / kLogFileName; }
std::filesystem::path masterPath(const std::filesystem::path& folder) { return folder / kMasterFileName; }
std::filesystem::path lockPath(const std::filesystem::path& folder) { return folder / kLockFileName; }

bool folderLocked(const std::filesystem::path& folder)
{
    // The error_code overload answers false when the path cannot be checked, so such a folder
    // counts as unlocked instead of throwing.
    std::error_code error;
    return std::filesystem::exists(lockPath(folder), error);
}

const std::array<LogFieldSpec, kLogFieldCount>& logFieldSpecs()
{
    // Built once. This order is the table order of logFields and the index order of
    // LogSchema::fields_, with QTH at position kQthField.
    static const std::array<LogFieldSpec, kLogFieldCount> specs{{
        {"CALL", 20, &LogContact::call},
        {"DATE", 8, &LogContact::date},
        {"TIME", 6, &LogContact::time},
        {"CODE", 6, &LogContact::code},
        {"GL", 6, &LogContact::gl},
        {"QSL", 5, &LogContact::qsl},
        {"HIS", 6, &LogContact::his},
        {"MY", 6, &LogContact::my},
        {"FREQ", 8, &LogContact::freq},
        {"MODE", 6, &LogContact::mode},
        {"NAME", 20, &LogContact::name},
        {"QTH", 0, &LogContact::qth},
        {"RMK1", 60, &LogContact::remarks1},
        {"RMK2", 60, &LogContact::remarks2},
    }};
    return specs;
}

std::vector<DbfField> logFields(int qthWidth)
{
    // Holding the width to 1..254 keeps the std::uint8_t cast below exact; a width of 300 would
    // wrap to 44.
    if (qthWidth < 1 || qthWidth > kMaxQthWidth)
        throw DbfError("the QTH width must be 1 to 254");
    std::vector<DbfField> fields;
    for (const auto& spec : logFieldSpecs())
        fields.push_back({spec.name, spec.width ? spec.width : static_cast<std::uint8_t>(qthWidth), 0});
    return layOutFields(std::move(fields));
}

LogSchema::LogSchema(const DbfTable& table) : tableFields_(table.fields())
{
    const auto& specs = logFieldSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const DbfField* field = table.field(specs[i].name);
        if (!field)
            throw DbfError(std::string("the log has no field ") + specs[i].name);
        // A narrower field is accepted and a wider one refused: CALL stored 21 wide throws, while
        // QTH may be up to 254.
        const unsigned room = specs[i].width ? specs[i].width : kMaxQthWidth;
        if (field->width > room)
            throw DbfError(std::string("the log's field ") + specs[i].name + " is too wide");
        fields_[i] = *field;
    }
}

LogContact LogSchema::contact(std::string_view record) const
{
    LogContact contact;
    const auto& specs = logFieldSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i)
        contact.*specs[i].member = std::string(dbfFieldText(record, fields_[i]));
    // An empty record has no flag byte and counts as live.
    contact.deleted = !record.empty() && record[0] == kDeletedRecord;
    return contact;
}

std::string LogSchema::record(const LogContact& contact, std::string_view base) const
{
    // Without a base the record starts as a blank live record of the whole table layout. With a
    // base, bytes outside the log's fields keep the base's contents.
    std::string record = base.empty() ? dbfRecord(tableFields_, std::vector<std::string_view>(tableFields_.size()), false)
                                      : std::string(base);
    const auto& specs = logFieldSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const std::string& value = contact.*specs[i].member;
        if (value.size() > fields_[i].width || fields_[i].offset + fields_[i].width > record.size())
            throw DbfError("\"" + value + "\" is longer than field " + fields_[i].name);
        const auto start = record.begin() + static_cast<std::ptrdiff_t>(fields_[i].offset);
        // Copies the text and pads the rest of the field with spaces: "JA1XYZ" in the 20-wide CALL
        // field is 6 bytes, then 14 spaces.
        std::fill_n(std::copy(value.begin(), value.end(), start), fields_[i].width - value.size(), ' ');
    }
    // Set last so the contact's deleted flag replaces whatever flag the base carried.
    record[0] = contact.deleted ? kDeletedRecord : kLiveRecord;
    return record;
}

void writeLog(const std::filesystem::path& file, const std::vector<LogContact>& contacts, int qthWidth)
{
    DbfWriter writer(file, logFields(qthWidth));
    const auto& specs = logFieldSpecs();
    // The views point into the current contact's strings and are used only by that contact's
    // append.
    std::vector<std::string_view> values(specs.size());
    for (const auto& contact : contacts) {
        for (std::size_t i = 0; i < specs.size(); ++i)
            values[i] = contact.*specs[i].member;
        writer.append(values, contact.deleted);
    }
    writer.finish();
}

std::vector<LogContact> readLog(const std::filesystem::path& file)
{
    const DbfTable table = DbfTable::open(file);
    const LogSchema schema(table);
    std::vector<LogContact> contacts;
    std::string record;
    // Record numbers start at 1. Deleted records are returned too, marked as deleted, so index i
    // holds record i + 1.
    for (std::uint32_t number = 1; number <= table.recordCount(); ++number) {
        // False means the file ends before its record count says it should.
        if (!table.readRecord(number, record))
            throw DbfError(file.string() + " ends inside record " + std::to_string(number));
        contacts.push_back(schema.contact(record));
    }
    return contacts;
}

std::vector<DbfField> masterFields()
{
    return layOutFields({
        {"CODE", kMasterCodeWidth, 0},
        {"QTH", kMasterQthWidth, 0},
        {"KANA", kMasterReadingWidth, 0},
    });
}

void writeMaster(const std::filesystem::path& file, const std::vector<MasterPlace>& places)
{
    DbfWriter writer(file, masterFields());
    for (const auto& place : places)
        writer.append({place.code, place.qth, place.reading}, place.deleted);
    writer.finish();
}

std::vector<MasterPlace> readMaster(const std::filesystem::path& file)
{
    const DbfTable table = DbfTable::open(file);
    const DbfField* code = table.field("CODE");
    const DbfField* qth = table.field("QTH");
    const DbfField* reading = table.field("KANA");
    // KANA is optional; without it every reading stays empty.
    if (!code || !qth)
        throw DbfError(file.string() + " has no CODE and QTH fields");
    std::vector<MasterPlace> places;
    std::string record;
    for (std::uint32_t number = 1; number <= table.recordCount(); ++number) {
        if (!table.readRecord(number, record))
            throw DbfError(file.string() + " ends inside record " + std::to_string(number));
        MasterPlace place;
        place.code = dbfFieldText(record, *code);
        place.qth = dbfFieldText(record, *qth);
        if (reading)
            place.reading = dbfFieldText(record, *reading);
        place.deleted = record[0] == kDeletedRecord;
        places.push_back(std::move(place));
    }
    return places;
}

} // namespace hamlog
