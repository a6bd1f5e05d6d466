#include "writeback/WriteJournal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <span>

#include "text/Codec.h"
#include "text/Csv.h"
#include "writeback/LogBackup.h"

namespace tokoroya::writeback {
namespace {

// Fields of a line: the eleven the first version wrote, then what was done,
// the write-back's number, the copy and the exact bytes. A spreadsheet may
// leave out a last field that is empty in every line it saves.
constexpr std::size_t kFirstVersionFieldCount = 11;
constexpr std::size_t kFieldCount = 15;
constexpr std::size_t kKindField = 11;
constexpr std::size_t kWriteBackField = 12;
constexpr std::size_t kCopyField = 13;
constexpr std::size_t kExactField = 14;

constexpr std::wstring_view kWrittenText = L"ログ更新";
constexpr std::wstring_view kPutBackText = L"元に戻す";
constexpr std::wstring_view kTakenBackText = L"元に戻す完了";
constexpr std::wstring_view kNotMadeText = L"書込失敗";
constexpr std::wstring_view kLeftAloneText = L"戻さず";

// Starts the exact field: no spreadsheet reads it as a number or a date.
constexpr std::string_view kExactPrefix = "HEX:";
// Starts the digest of the untouched fields, the exact field's last part.
constexpr std::string_view kDigestPrefix = "/#";
constexpr std::size_t kDigestDigits = 16;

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
    case JournalKind::NotMade:
        return text::wideToUtf8(kNotMadeText);
    case JournalKind::LeftAlone:
        return text::wideToUtf8(kLeftAloneText);
    case JournalKind::Unreadable:
        break;
    }
    return {};
}

std::optional<JournalKind> kindOf(std::string_view utf8)
{
    for (const JournalKind kind : {JournalKind::Written, JournalKind::PutBack, JournalKind::TakenBack,
                                   JournalKind::NotMade, JournalKind::LeftAlone}) {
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

// What "元に戻す" matches on and puts back: Call, Date, Time, then the three
// changed texts before and after, as hexadecimal bytes between slashes;
// then the digest of the other eleven fields.
std::string exactBytes(const JournalEntry& entry)
{
    std::string exact = std::string(kExactPrefix) + hex(entry.call) + '/' + hex(entry.date) + '/' + hex(entry.time) +
                        '/' + hex(entry.before.qth) + '/' + hex(entry.before.code) + '/' + hex(entry.before.qsl) +
                        '/' + hex(entry.after.qth) + '/' + hex(entry.after.code) + '/' + hex(entry.after.qsl);
    if (!entry.untouched.empty())
        exact += std::string(kDigestPrefix) + entry.untouched;
    return exact;
}

bool isDigest(std::string_view digits)
{
    return digits.size() == kDigestDigits && std::all_of(digits.begin(), digits.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

// Fills `texts` from slash-separated hexadecimal bytes, exactly as many.
bool readHexTexts(std::string_view field, std::span<std::string* const> texts)
{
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

// The exact field as this version writes it (with the digest), as the
// version before wrote it (without), or as the one before that: only the
// six changed texts, the contact being taken from the readable columns
// (already in `entry`).
bool readExactBytes(std::string_view field, JournalEntry& entry)
{
    if (field.starts_with(kExactPrefix)) {
        field.remove_prefix(kExactPrefix.size());
        if (const std::size_t digest = field.find(kDigestPrefix); digest != std::string_view::npos) {
            entry.untouched = std::string(field.substr(digest + kDigestPrefix.size()));
            if (!isDigest(entry.untouched))
                return false;
            field = field.substr(0, digest);
        }
        const std::array<std::string*, 9> texts{&entry.call,       &entry.date,      &entry.time,
                                                &entry.before.qth, &entry.before.code, &entry.before.qsl,
                                                &entry.after.qth,  &entry.after.code,  &entry.after.qsl};
        return readHexTexts(field, texts);
    }
    const std::array<std::string*, 6> texts{&entry.before.qth, &entry.before.code, &entry.before.qsl,
                                            &entry.after.qth,  &entry.after.code,  &entry.after.qsl};
    return readHexTexts(field, texts);
}

// A line as UTF-8: as it is when it is UTF-8, otherwise read as saved in
// the Japanese code page (a spreadsheet's other CSV encoding).
std::string lineAsUtf8(std::string_view line)
{
    std::string utf8(line);
    if (text::wideToUtf8(text::utf8ToWide(utf8)) == utf8)
        return utf8;
    return text::sjisToUtf8(line);
}

std::optional<int> number(std::string_view digits)
{
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0)
        return std::nullopt;
    return value;
}

// The entry of a line of the current form, whose write-back number is
// already read; nullopt when it cannot be read as written.
std::optional<JournalEntry> currentEntryOf(const std::vector<std::string>& f, JournalEntry entry)
{
    const auto kind = kindOf(f[kKindField]);
    if (!kind)
        return std::nullopt;
    entry.kind = *kind;
    entry.copy = text::utf8ToSjis(f[kCopyField]);
    if (entry.kind == JournalKind::TakenBack)
        return entry;
    const auto recordNumber = number(f[1]);
    if (!recordNumber || f.size() <= kExactField || !readExactBytes(f[kExactField], entry))
        return std::nullopt;
    entry.recordNumber = *recordNumber;
    return entry;
}

// The entry of a line; a line cut short is none (its change was never
// made: the line is on the disk before the change), as are lines that are
// not CSV or of another shape.
std::optional<JournalEntry> entryOf(const text::CsvLine& line)
{
    if (!line.ended)
        return std::nullopt;
    const auto fields = text::csvFields(lineAsUtf8(line.text));
    if (!fields || (fields->size() != kFirstVersionFieldCount && fields->size() != kFieldCount
                    && fields->size() != kFieldCount - 1))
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
    const auto writeBack = number(f[kWriteBackField]);
    if (!writeBack || *writeBack == 0)
        return std::nullopt;
    entry.writeBack = *writeBack;
    if (auto read = currentEntryOf(f, entry))
        return read;
    // A line of that write-back, changed since it was written: what it
    // changed cannot be known any more.
    JournalEntry unreadable;
    unreadable.writtenAt = entry.writtenAt;
    unreadable.kind = JournalKind::Unreadable;
    unreadable.writeBack = *writeBack;
    return unreadable;
}

// The bytes up to and with the last line end: all but a last line cut
// short.
std::size_t wholeLinesLength(std::string_view bytes)
{
    const std::size_t lastEnd = bytes.rfind('\n');
    return lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
}

// A last line without its line end was being written when the power went,
// before its change was made (the line comes first): it is void. It is cut
// away by writing the file anew without it, whole or not at all, rather
// than ended, which would make it a damaged line of its own. True when the
// file ends with a whole line (or is missing) afterwards.
bool cutAwayUnendedLine(const std::string& path)
{
    const auto bytes = platform::files::readWholeFile(path);
    if (!bytes)
        return !platform::files::isFile(path);
    const std::size_t whole = wholeLinesLength(*bytes);
    return whole == bytes->size() || platform::files::replaceWholeFile(path, std::string_view(*bytes).substr(0, whole));
}

} // namespace

std::string untouchedDigest(const loglib::LogFields& f)
{
    constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash = kOffsetBasis;
    for (const std::string* text :
         {&f.call, &f.date, &f.time, &f.his, &f.my, &f.freq, &f.mode, &f.gl, &f.name, &f.remarks1, &f.remarks2}) {
        // The zero byte after each text keeps "AB","C" apart from "A","BC".
        for (const char c : std::string_view(text->c_str(), text->size() + 1)) {
            hash ^= static_cast<unsigned char>(c);
            hash *= kPrime;
        }
    }
    std::string digits(kDigestDigits, '0');
    for (std::size_t i = kDigestDigits; i-- > 0; hash >>= 4)
        digits[i] = kHexDigits[hash & 0x0F];
    return digits;
}

std::string journalHeading()
{
    return text::wideToUtf8(L"書込日時,レコード番号,Call,Date,Time,QTH(前),Code(前),QSL(前),QTH(後),Code(後),QSL(後),"
                            L"操作,ログ更新番号,バックアップ,戻し用データ") +
           std::string(text::kCsvLineEnd);
}

std::string journalLine(const JournalEntry& entry)
{
    const bool aboutARecord = entry.kind != JournalKind::TakenBack && entry.kind != JournalKind::Unreadable;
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
    const std::string path = journalPath(programFolder);
    // Left by a cut-away the program did not live to finish.
    platform::files::removeReplacementLeftover(path);
    if (!cutAwayUnendedLine(path))
        return std::nullopt;
    auto file = platform::files::AppendFile::open(path);
    if (!file)
        return std::nullopt;
    const auto bytes = file->readAll();
    // Another program that wrote in between, or that cut it short again,
    // is not followed: the next line must begin a line of its own.
    if (!bytes || wholeLinesLength(*bytes) != bytes->size())
        return std::nullopt;
    // The heading need not be on the disk before the first line is: that
    // one is flushed with it.
    if (bytes->empty() && !file->append(std::string(text::kUtf8ByteOrderMark) + journalHeading(), false))
        return std::nullopt;
    return WriteJournal(std::move(*file), readJournal(*bytes));
}

bool WriteJournal::append(const JournalEntry& entry)
{
    if (failed_ || !file_.append(journalLine(entry))) {
        failed_ = true;
        return false;
    }
    entries_.push_back(entry);
    return true;
}

} // namespace tokoroya::writeback
