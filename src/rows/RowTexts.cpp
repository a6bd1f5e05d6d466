#include "rows/RowTexts.h"

#include <cstdio>

namespace tokoroya::rows {

std::string formatRowNumber(int rowNumber)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%5d", rowNumber);
    return buffer;
}

std::string formatFlagWord(std::uint32_t flagWord)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(flagWord));
    return buffer;
}

std::string cellText(const ContactRow& row, int position, Column column)
{
    const loglib::LogFields& log = row.log;
    switch (column) {
    case colUpdateNo: return formatRowNumber(position + 1);
    case colLicenceAddress: return std::string(row.licenceAddress());
    case colFoundCode: return row.foundCode;
    case colNo: return std::to_string(row.recordNumber);
    case colCall: return log.call;
    case colQth: return log.qth;
    case colCode: return log.code;
    case colDate: return log.date;
    case colTime: return log.time;
    case colHis: return log.his;
    case colMy: return log.my;
    case colFreq: return log.freq;
    case colMode: return log.mode;
    case colGL: return log.gl;
    case colQsl: return log.qsl;
    case colName: return log.name;
    case colRemarks1: return log.remarks1;
    case colRemarks2: return log.remarks2;
    case colFlag: return formatFlagWord(row.flagWord);
    case colGround: return row.ground;
    }
    return {};
}

} // namespace tokoroya::rows
