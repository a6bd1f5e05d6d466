// A backup taken before records are written through the log library
// stand-in gives the log back byte for byte when it is put in the log's
// place, as hamlogtool dump-log shows; and the journal names exactly the
// records that changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loglib/Blocks.h"
#include "loglib/LogLibrary.h"
#include "loglib/LogRecord.h"
#include "support/NoWindow.h"
#include "support/TestSupport.h"
#include "text/Codec.h"
#include "writeback/LogBackup.h"
#include "writeback/WriteJournal.h"

namespace tokoroya::writeback {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

std::string commandOutput(const std::string& command)
{
    // The pipe runs the command through the shell, and pclose closes it when the pointer goes. If
    // popen fails the output is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, read);
    return output;
}

// HAMLOGTOOL comes from the build as the tool's path.
std::string hamlogtool(const std::string& arguments) { return commandOutput(std::string(HAMLOGTOOL) + " " + arguments); }

// The dump's lines by record number (its first column).
std::map<int, std::string> dumpLines(const std::string& dump)
{
    std::map<int, std::string> lines;
    std::istringstream in(dump);
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line))
        lines[std::stoi(line)] = line;
    return lines;
}

std::set<int> changedRecords(const std::map<int, std::string>& before, const std::map<int, std::string>& after)
{
    std::set<int> changed;
    for (const auto& [record, line] : after) {
        // Records that are new or different in the after dump count as changed. Records only in
        // the before dump are not reported.
        if (!before.contains(record) || before.at(record) != line)
            changed.insert(record);
    }
    return changed;
}

// Writes QTH and Code of one record through the library as the write-back
// does, and notes it in the journal.
class LogWriter {
public:
    LogWriter(loglib::LogLibrary& library, const std::string& folder)
        : api_(library.api()), journal_(*WriteJournal::open(folder))
    {
        // Zero from HamlogOpen means the log opened. The destructor closes it only then.
        opened_ = api_.HamlogOpen(0, block_.data(), (folder + "HAMLOG").c_str(), 1) == 0;
    }
    ~LogWriter()
    {
        if (opened_)
            api_.HamlogClose(block_.data(), 0);
    }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    bool opened() const { return opened_; }

    bool write(int record, const std::wstring& qth, const std::string& code)
    {
        loglib::LogRecordBuffer read;
        // A record that cannot be read, such as 999, returns false before anything is written or
        // journaled.
        if (api_.THW_readv(block_.data(), record, read.data()) != 0)
            return false;
        loglib::DatabaseBlock saved;
        loglib::prepareUpdateBuffers(block_.data(), saved.data(), read.data());
        // The old values are read from the block after prepareUpdateBuffers and before the writes,
        // so the journal's before holds what the log held.
        const auto before = loglib::readLogRecord(block_.data());
        const auto writtenQth = loglib::writeQth(block_.data(), text::wideToSjis(qth));
        const std::string writtenCode = loglib::writeCode(block_.data(), code);
        std::int32_t seventeen = 17;
        if (!before || !writtenQth || api_.THW_update(block_.data(), saved.data(), record, 16, &seventeen) != 0)
            return false;
        // The result is the journal append, so a write counts only if its line was recorded as
        // well. QSL is the same on both sides because only QTH and Code are written.
        return journal_.append(JournalEntry{.writtenAt = readableStamp(localTimeNow()),
                                            .kind = JournalKind::Written,
                                            .recordNumber = record,
                                            .call = before->call,
                                            .date = before->date,
                                            .time = before->time,
                                            .before = {before->qth, before->code, before->qsl},
                                            .after = {*writtenQth, writtenCode, before->qsl},
                                            .writeBack = 1,
                                            .copy = {},
                                            .untouched = untouchedDigest(*before)});
    }

private:
    const loglib::EntryPoints& api_;
    WriteJournal journal_;
    loglib::DatabaseBlock block_;
    bool opened_ = false;
};

TEST(BackupRestore, PuttingTheBackupBackGivesTheLogByteForByteAndTheJournalNamesTheChanges)
{
    TempDir folder;
    const std::string dir = folder.path().string();
    hamlogtool("make-log " + (test::fixturesDir() / "writeback" / "log.csv").string() + " " + dir);
    hamlogtool("make-master " + (test::fixturesDir() / "coderes" / "master.csv").string() + " " + dir);
    const fs::path log = folder.path() / "HAMLOG.hdb";
    const std::string bytesBefore = readFile(log);
    const std::string dumpBefore = hamlogtool("dump-log " + dir);
    // More than three records are needed so that records 1 and 3 are written and others stay as
    // they were.
    ASSERT_GT(dumpLines(dumpBefore).size(), 3u);

    test::NoWindow host;
    const Backup backup = backUpLog(folder.folderWithSeparator(), localTimeNow(), host, EscapeStops::No);
    ASSERT_EQ(backup.end, BackupEnd::Made);

    loglib::LogLibrary library;
    ASSERT_TRUE(library.bind(test::standinLibraryPath().string()));
    {
        LogWriter writer(library, folder.folderWithSeparator());
        ASSERT_TRUE(writer.opened());
        EXPECT_TRUE(writer.write(1, L"東京都千代田区", "100101"));
        EXPECT_TRUE(writer.write(3, L"【免許情報なし】", ""));
        EXPECT_FALSE(writer.write(999, L"どこか", "1"));  // no such record: nothing written, no line
    }
    const std::string dumpAfter = hamlogtool("dump-log " + dir);
    const std::set<int> changed = changedRecords(dumpLines(dumpBefore), dumpLines(dumpAfter));
    // Only the two records written may differ, so the rest of the log stays untouched.
    EXPECT_EQ(changed, (std::set<int>{1, 3}));
    EXPECT_NE(dumpAfter.find(text::wideToUtf8(L"東京都千代田区")), std::string::npos);

    std::set<int> journaled;
    for (const JournalEntry& entry : readJournalOf(folder.folderWithSeparator()))
        journaled.insert(entry.recordNumber);
    // The journal must name exactly the changed records, with no line for the failed write to 999.
    EXPECT_EQ(journaled, changed);

    // The log still exists, so the copy must overwrite it to put the backup in its place.
    fs::copy_file(folder.path() / "Tokoroya-backup" / backup.copy, log, fs::copy_options::overwrite_existing);
    EXPECT_EQ(readFile(log), bytesBefore);
    EXPECT_EQ(hamlogtool("dump-log " + dir), dumpBefore);
}

} // namespace
} // namespace tokoroya::writeback
