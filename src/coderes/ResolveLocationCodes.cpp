#include "coderes/ResolveLocationCodes.h"

#include <array>
#include <optional>
#include <string>

#include "coderes/AddressRules.h"
#include "coderes/MasterRecord.h"
#include "loglib/LogSession.h"
#include "places/PlaceProposal.h"
#include "text/SjisText.h"

namespace tokoroya::coderes {
namespace {

using loglib::LogSession;

class CodeResolution : private places::PlaceMaster {
public:
    CodeResolution(LogSession& session, const ResolutionRequest& request, rows::ContactRows& rows,
                   rows::Counters& counters, host::OperationHost& host)
        : session_(session), request_(request), rows_(rows), counters_(counters), host_(host)
    {
    }

    // False when the window was asked to close.
    bool resolveRows()
    {
        for (int row = 0; row < rows_.size(); ++row) {
            if (!resolveRow(row))
                continue;
            finishRow(row);
            if (host_.closeRequested())
                return false;
        }
        return true;
    }

    bool codeFound() const { return codeFound_; }
    int checkedRows() const { return checkedSoFar_; }

private:
    // False when the row holds no address and is finished at once.
    bool resolveRow(int row)
    {
        if (rows_.at(row).placeFromNotes) {
            resolveFromNotes(row);
            return true;
        }
        if (rows_.at(row).isCodeOnly()) {
            resolveFromCode(row);
            return true;
        }
        return resolveFromAddress(row);
    }

    // The log has a Code but no QTH: the master's place for that code.
    void resolveFromCode(int row)
    {
        const std::string code = rows_.at(row).log.code;
        rows_.setFoundCode(row, code);
        const std::string key(text::cutBytes(code, kMasterCodeBytes));
        const std::int32_t found = search(session_.database().masterCodeIndex(), key);
        if (found == 0)
            return;
        const auto master = readMaster(found);
        if (!master)
            return;
        rows_.setFoundPlace(row, master->place);
        if (request_.markCodeOnlyRows) {
            rows_.setChecked(row, true);
            codeFound_ = true;
        }
    }

    // A portable contact: the place its notes name, marked as a code-only
    // row is, or nothing and the reason why.
    void resolveFromNotes(int row)
    {
        const rows::ContactRow& listed = rows_.at(row);
        const places::PlaceProposal proposal =
            places::proposePlace(listed.log.call, listed.log.remarks1, listed.log.remarks2, *this);
        rows_.update(row, [&](rows::ContactRow& changed) { changed.ground = places::groundText(proposal); });
        if (!proposal.accepted())
            return;
        rows_.setFoundCode(row, proposal.place.code);
        rows_.setFoundPlace(row, proposal.place.name);
        if (request_.markCodeOnlyRows) {
            rows_.setChecked(row, true);
            codeFound_ = true;
        }
    }

    // The master's code index answers with the first code that begins with
    // the key; only the code itself counts.
    std::optional<places::MasterPlace> placeOfCode(std::string_view code) override
    {
        if (code.size() > kMasterCodeBytes)
            return std::nullopt;
        const std::int32_t found = search(session_.database().masterCodeIndex(), std::string(code));
        if (found == 0)
            return std::nullopt;
        auto master = readMaster(found);
        if (!master || master->code != code)
            return std::nullopt;
        return places::MasterPlace{std::move(master->code), std::move(master->place)};
    }

    // A name found as an address is found, but only the master's own text
    // of the place (read without a district note) counts, never a place
    // that only begins with the name.
    std::optional<places::MasterPlace> placeNamed(std::string_view name) override
    {
        std::string address(name);
        if (auto normalised = normaliseAddress(address))
            address = std::move(*normalised);
        if (address.size() > kMaxAddressBytes)
            return std::nullopt;
        const std::int32_t found = findPlace(address);
        if (found == 0)
            return std::nullopt;
        auto master = readMaster(found);
        if (!master)
            return std::nullopt;
        if (master->place != address && !districtPlaceMatches(master->place, address))
            return std::nullopt;
        return places::MasterPlace{std::move(master->code), std::move(master->place)};
    }

    bool resolveFromAddress(int row)
    {
        std::string address(rows_.at(row).licenceAddress());
        if (auto normalised = normaliseAddress(address)) {
            address = std::move(*normalised);
            rows_.setAddress(row, address);
        }
        // Such a row is finished at once, without searching, counting or a
        // progress line.
        if (rows::isNoAddress(address))
            return false;
        // An address beyond the run's address buffer stays as it is, unresolved.
        if (address.size() > kMaxAddressBytes)
            return true;
        const std::int32_t found = findPlace(address);
        if (found == 0)
            return true;
        const auto master = readMaster(found);
        if (!master)
            return true;
        rows_.setFoundCode(row, master->code);
        rows_.setFoundPlace(row, master->place);
        codeFound_ = true;
        return true;
    }

    // The whole address; then without its prefecture; then, in Hokkaido,
    // through the places of its district.
    std::int32_t findPlace(const std::string& address)
    {
        if (const std::int32_t found = search(session_.index().data(), address); found != 0)
            return found;
        if (const auto key = keyWithoutPrefecture(address)) {
            if (const std::int32_t found = search(session_.index().data(), *key); found != 0)
                return found;
        }
        if (const auto key = districtKey(address))
            return walkDistrict(address, *key);
        return 0;
    }

    // The master writes a Hokkaido place with its subprefecture in
    // parentheses after the district ("…郡(胆振)…"), the licence service
    // without. The places of the district follow each other in the index, so
    // the walk ends at the first one that no longer begins with the key.
    std::int32_t walkDistrict(const std::string& address, const std::string& key)
    {
        for (std::int32_t record = search(session_.index().data(), key); record != 0; record = session_.next()) {
            const auto master = readMaster(record);
            if (!master || !master->place.starts_with(key))
                return 0;
            if (districtPlaceMatches(master->place, address))
                return record;
        }
        return 0;
    }

    std::int32_t search(void* index, const std::string& key)
    {
        // An empty key would match the first entry of the whole index.
        if (key.empty())
            return 0;
        return session_.api().idx_search(index, key.c_str(), static_cast<std::int32_t>(key.size()));
    }

    std::optional<MasterRecord> readMaster(std::int32_t record)
    {
        std::array<unsigned char, loglib::kMasterRecordBufferSize> buffer{};
        if (session_.api().dbf_read(session_.database().masterTable(), record, buffer.data()) != 0)
            return std::nullopt;
        return MasterRecord::fromBuffer(buffer.data());
    }

    void finishRow(int row)
    {
        if (rows_.at(row).checked)
            ++checkedSoFar_;
        host_.showProgressText(counters_.text(checkedSoFar_) + L"      コード検索中... 件数 " + std::to_wstring(row + 1));
        host_.processMessages();
    }

    LogSession& session_;
    const ResolutionRequest& request_;
    rows::ContactRows& rows_;
    rows::Counters& counters_;
    host::OperationHost& host_;
    bool codeFound_ = false;
    // The progress line's first figure: checked rows among those resolved.
    int checkedSoFar_ = 0;
};

ResolutionResult failed(host::OperationHost& host, std::wstring_view message)
{
    host.showStatus(std::wstring(message));
    return {ResolutionEnd::Failed, false};
}

} // namespace

std::wstring finishedStatus(const rows::Counters& counters, int checkedRows, const ResolutionRequest& request)
{
    const std::wstring end = request.lookupStoppedAfter
                                 ? L"検索を中止： " + std::to_wstring(*request.lookupStoppedAfter) + L" 行目まで"
                                 : std::wstring(L"免許情報検索を終了しました");
    return counters.text(checkedRows) + L"    " + end + L" 【 免許情報なし件数 " + std::to_wstring(request.noLicenceCount)
           + L" 】  ≪ 混み合っている件数 " + std::to_wstring(request.busyCount) + L" ≫";
}

ResolutionResult resolveLocationCodes(const loglib::LogLibrary& library, const ResolutionRequest& request,
                                      rows::ContactRows& rows, rows::Counters& counters, host::OperationHost& host)
{
    if (host.closeRequested())
        return {ResolutionEnd::Closing, false};
    if (!library.bound()
        || !loglib::makeIndex(library.api(), request.folder, loglib::kMasterFile, loglib::kQthKey,
                              loglib::kQthIndexFile))
        return failed(host, loglib::message::kMasterIndexNotMade);
    auto session = LogSession::open(library.api(), request.folder);
    if (!session)
        return failed(host, loglib::message::kDatabaseNotOpened);
    if (!session->openIndex(request.folder, loglib::kQthIndexFile))
        return failed(host, loglib::message::kMasterIndexNotOpened);

    CodeResolution resolution(*session, request, rows, counters, host);
    if (!resolution.resolveRows())
        return {ResolutionEnd::Closing, resolution.codeFound()};
    session->close();
    host.showStatus(finishedStatus(counters, resolution.checkedRows(), request));
    return {ResolutionEnd::Finished, resolution.codeFound()};
}

} // namespace tokoroya::coderes
