#include "writeback/WriteJournal.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "text/Codec.h"
#include "writeback/LogBackup.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

std::string sjisField(std::string_view sjis)
{
    return csvField(text::sjisToUtf8(sjis));
}

// Closes the C stream it owns.
struct StreamCloser {
    void operator()(std::FILE* stream) const noexcept { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

Stream openForAppending(const fs::path& path)
{
#ifdef _WIN32
    return Stream(_wfopen(path.c_str(), L"ab"));
#else
    return Stream(std::fopen(path.c_str(), "ab"));
#endif
}

bool writeAll(std::FILE* stream, std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

} // namespace

std::wstring journalFailedStatus(int written)
{
    std::wstring status(kJournalFailedStatusFormat);
    status.replace(status.find(L"%d"), 2, std::to_wstring(written));
    return status;
}

std::string csvField(std::string_view utf8)
{
    const bool needsQuotes = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
                             (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!needsQuotes)
        return std::string(utf8);
    std::string field = "\"";
    for (const char c : utf8) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

std::string journalHeading()
{
    return text::wideToUtf8(
               L"書込日時,レコード番号,Call,Date,Time,QTH(前),Code(前),QSL(前),QTH(後),Code(後),QSL(後)") +
           std::string(kLineEnd);
}

std::string journalLine(const JournalEntry& entry)
{
    std::string line;
    const std::string fields[] = {
        csvField(readableStamp(entry.writtenAt)), std::to_string(entry.recordNumber),
        sjisField(entry.call),      sjisField(entry.date),      sjisField(entry.time),
        sjisField(entry.qthBefore), sjisField(entry.codeBefore), sjisField(entry.qslBefore),
        sjisField(entry.qthAfter),  sjisField(entry.codeAfter),  sjisField(entry.qslAfter),
    };
    for (const std::string& field : fields) {
        if (&field != &fields[0])
            line += ',';
        line += field;
    }
    return line + std::string(kLineEnd);
}

WriteJournal::WriteJournal(std::string_view programFolder)
    : path_(backupFolder(programFolder) / std::string(kJournalFileName))
{
}

bool WriteJournal::append(const JournalEntry& entry)
{
    std::error_code error;
    fs::create_directories(path_.parent_path(), error);
    if (error)
        return false;
    const bool isNew = !fs::exists(path_, error) || fs::file_size(path_, error) == 0;
    Stream stream = openForAppending(path_);
    if (!stream)
        return false;
    std::string bytes;
    if (isNew)
        bytes = std::string(kByteOrderMark) + journalHeading();
    bytes += journalLine(entry);
    const bool written = writeAll(stream.get(), bytes) && std::fflush(stream.get()) == 0;
    return std::fclose(stream.release()) == 0 && written;
}

} // namespace tokoroya::writeback
