#pragma once
// The stand-in's table: what it answers for each callsign.
//
// A fixture file is UTF-8 text, one callsign a line:
//   callsign,kind[,value]
// kind is one of
//   address      value is the licensee's address: a result page with it
//   norecord     the page saying there is no licence record
//   busy         the page asking to come back later
//   maintenance  the page saying the service is under maintenance
//   http500      an error page with HTTP status 500
//   drop         a result page cut off mid-body: the connection closes
//                before the announced Content-Length
//   delay        value is MILLISECONDS:ADDRESS: a result page after a wait
//   redirect     value is "BASE ADDRESS": HTTP 302 to the same request at
//                BASE + "/moved" + path and query; there, the result page
//                with ADDRESS
// The value may also follow the kind after a colon ("delay:800:東京都港区").
// Blank lines and lines starting with "#" are skipped. The value runs to the
// end of the line and may hold commas. Callsigns match exactly; callsigns not
// in the table get the no-record page.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tokoroya::standin {

enum class AnswerKind { Address, NoRecord, Busy, Maintenance, Http500, Drop, Delay, Redirect };

struct Answer {
    AnswerKind kind = AnswerKind::NoRecord;
    std::string address; // UTF-8
    int delayMs = 0;
};

std::string_view kindName(AnswerKind kind);

class FixtureTable {
public:
    // Throws std::runtime_error naming the source and line of a bad line.
    void addFile(const std::filesystem::path& file);
    void addText(std::string_view csv, std::string_view source);

    Answer answerFor(std::string_view callsign) const;
    std::size_t size() const { return answers_.size(); }

private:
    std::map<std::string, Answer, std::less<>> answers_;
};

} // namespace tokoroya::standin
