#include "writeback/WriteJournal.h"

#include <array>
#include <charconv>

#include "text/Codec.h"
#include "text/Csv.h"
#include "writeback/LogBackup.h"

namespace tokoroya::writeback {
namespace {

// Fields of a line: the eleven the first version wrote, then what was done,
// the write-back's number, the copy and the exact bytes.
constexpr std::size_t kFirstVersionFieldCount = 11;
constexpr std::size_t kFieldCount = 15;

constexpr std::wstring_view kWrittenText = L"ログ更新";
constexpr std::wstring_view kPutBackText = L"元に戻す";
constexpr std::wstring_view kTakenBackText = L"元に戻す完了";

// A log text as a readable field. A line end inside would split the line;
// the exact bytes are in the last field anyway.
std::string sjisField(std::string_view sjis)
{
    std::string utf8 = text::sjisToUtf8(sjis);
    for (char& c : utf8) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text::csvField(utf8);
}

std::string kindText(JournalKind kind)
{
    switch (kind) {
    case JournalKind::Written:
        return text::wideToUtf8(kWrittenText);
    case JournalKind::PutBack:
        return text::wideToUtf8(kPutBackText);
    case JournalKind::TakenBack:
        return text::wideToUtf8(kTakenBackText);
    }
    return {};
}

std::optional<JournalKind> kindOf(std::string_view utf8)
{
    for (const JournalKind kind : {JournalKind::Written, JournalKind::PutBack, JournalKind::TakenBack}) {
        if (utf8 == kindText(kind))
            return kind;
    }
    return std::nullopt;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string hex(std::string_view bytes)
{
    std::string digits;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        digits += kHexDigits[byte >> 4];
        digits += kHexDigits[byte & 0x0F];
    }
    return digits;
}

std::optional<std::string> unhex(std::string_view digits)
{
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        if (error != std::errc{} || end != digits.data() + i + 2)
            return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The six changed texts, before then after, as hexadecimal bytes between
// slashes.
std::string exactBytes(const JournalEntry& entry)
{
    return hex(entry.before.qth) + '/' + hex(entry.before.code) + '/' + hex(entry.before.qsl) + '/' +
           hex(entry.after.qth) + '/' + hex(entry.after.code) + '/' + hex(entry.after.qsl);
}

bool readExactBytes(std::string_view field, JournalEntry& entry)
{
    std::array<std::string*, 6> texts{&entry.before.qth, &entry.before.code, &entry.before.qsl,
                                      &entry.after.qth,  &entry.after.code,  &entry.after.qsl};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t slash = field.find('/');
        if ((slash == std::string_view::npos) != (i + 1 == texts.size()))
            return false;
        const auto bytes = unhex(field.substr(0, slash));
        if (!bytes)
            return false;
        *texts[i] = *bytes;
        field = slash == std::string_view::npos ? std::string_view{} : field.substr(slash + 1);
    }
    return true;
}

std::optional<int> number(std::string_view digits)
{
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0)
        return std::nullopt;
    return value;
}

// The entry of a line; a line cut short is none, as are lines that are not
// CSV as the program writes it or of another shape.
std::optional<JournalEntry> entryOf(const text::CsvLine& line)
{
    if (!line.ended)
        return std::nullopt;
    const auto fields = text::csvFields(line.text);
    if (!fields || (fields->size() != kFirstVersionFieldCount && fields->size() != kFieldCount))
        return std::nullopt;
    const auto& f = *fields;
    JournalEntry entry;
    entry.writtenAt = text::utf8ToSjis(f[0]);
    entry.call = text::utf8ToSjis(f[2]);
    entry.date = text::utf8ToSjis(f[3]);
    entry.time = text::utf8ToSjis(f[4]);
    if (f.size() == kFirstVersionFieldCount) {
        const auto recordNumber = number(f[1]);
        if (!recordNumber)
            return std::nullopt;
        entry.recordNumber = *recordNumber;
        entry.before = {text::utf8ToSjis(f[5]), text::utf8ToSjis(f[6]), text::utf8ToSjis(f[7])};
        entry.after = {text::utf8ToSjis(f[8]), text::utf8ToSjis(f[9]), text::utf8ToSjis(f[10])};
        return entry;
    }
    const auto kind = kindOf(f[11]);
    const auto writeBack = number(f[12]);
    if (!kind || !writeBack || *writeBack == 0)
        return std::nullopt;
    entry.kind = *kind;
    entry.writeBack = *writeBack;
    entry.copy = text::utf8ToSjis(f[13]);
    if (entry.kind == JournalKind::TakenBack)
        return entry;
    const auto recordNumber = number(f[1]);
    if (!recordNumber || !readExactBytes(f[14], entry))
        return std::nullopt;
    entry.recordNumber = *recordNumber;
    return entry;
}

} // namespace

std::string journalHeading()
{
    return text::wideToUtf8(L"書込日時,レコード番号,Call,Date,Time,QTH(前),Code(前),QSL(前),QTH(後),Code(後),QSL(後),"
                            L"操作,ログ更新番号,バックアップ,戻し用データ") +
           std::string(text::kCsvLineEnd);
}

std::string journalLine(const JournalEntry& entry)
{
    const bool aboutARecord = entry.kind != JournalKind::TakenBack;
    const std::string fields[] = {
        sjisField(entry.writtenAt),
        aboutARecord ? std::to_string(entry.recordNumber) : std::string(),
        sjisField(entry.call),
        sjisField(entry.date),
        sjisField(entry.time),
        sjisField(entry.before.qth),
        sjisField(entry.before.code),
        sjisField(entry.before.qsl),
        sjisField(entry.after.qth),
        sjisField(entry.after.code),
        sjisField(entry.after.qsl),
        kindText(entry.kind),
        std::to_string(entry.writeBack),
        sjisField(entry.copy),
        aboutARecord ? exactBytes(entry) : std::string(),
    };
    std::string line;
    for (const std::string& field : fields) {
        if (&field != &fields[0])
            line += ',';
        line += field;
    }
    return line + std::string(text::kCsvLineEnd);
}

std::vector<JournalEntry> readJournal(std::string_view bytes)
{
    std::vector<JournalEntry> entries;
    for (const text::CsvLine& line : text::csvLines(bytes)) {
        if (auto entry = entryOf(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string journalPath(std::string_view programFolder)
{
    return backupFolder(programFolder) + std::string(kJournalFileName);
}

std::vector<JournalEntry> readJournalOf(std::string_view programFolder)
{
    const auto bytes = platform::files::readWholeFile(journalPath(programFolder));
    return bytes ? readJournal(*bytes) : std::vector<JournalEntry>{};
}

std::optional<WriteJournal> WriteJournal::open(std::string_view programFolder)
{
    if (!platform::files::makeFolder(backupFolder(programFolder)))
        return std::nullopt;
    auto file = platform::files::AppendFile::open(journalPath(programFolder));
    if (!file)
        return std::nullopt;
    const auto bytes = file->readAll();
    if (!bytes)
        return std::nullopt;
    // A line cut short (the power went) is ended, so that the next line
    // starts on a line of its own. Neither needs to be on the disk before
    // the first line is: that one is flushed with them.
    if (bytes->empty()) {
        if (!file->append(std::string(text::kUtf8ByteOrderMark) + journalHeading(), false))
            return std::nullopt;
    } else if (bytes->back() != '\n' && !file->append(text::kCsvLineEnd, false)) {
        return std::nullopt;
    }
    return WriteJournal(std::move(*file), readJournal(*bytes));
}

bool WriteJournal::append(const JournalEntry& entry)
{
    if (!file_.append(journalLine(entry)))
        return false;
    entries_.push_back(entry);
    return true;
}

} // namespace tokoroya::writeback
