// The second half of the lookup run: every row's address (or, for a contact
// that has a Code but no QTH, its Code) is looked up in the master file, and
// the master's code and place name go into the row.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "coderes/AddressRules.h"
#include "coderes/MasterRecord.h"
#include "loglib/Blocks.h"
#include "loglib/Sessions.h"
#include "shell/Columns.h"
#include "shell/RowFields.h"
#include "shell/TForm1.h"
#include "text/Codec.h"
#include "text/SjisText.h"

namespace tokoroya::shell {
namespace {

using loglib::OpenDatabase;
using loglib::OpenIndex;
using loglib::pathInFolder;

enum class Outcome { Finished, IndexNotMade, DatabaseNotOpened, IndexNotOpened, CloseRequested };

class CodeResolution {
public:
    explicit CodeResolution(TForm1& form)
        : form_(form),
          list_(*form.ListView1),
          api_(form.logLibrary.api()),
          database_(std::make_unique<loglib::DatabaseBlock>()),
          index_(std::make_unique<loglib::IndexBlock>())
    {
    }

    // Opens the master and its rebuilt index, resolves rows 0 to
    // rowCount - 1 and closes both again before it returns.
    Outcome run(int rowCount)
    {
        const auto masterPath = pathInFolder(form_.programFolder, "HAMLOG.mst");
        const auto indexPath = pathInFolder(form_.programFolder, "Qth.Ndx");
        const auto databasePath = pathInFolder(form_.programFolder, "HAMLOG");
        if (!masterPath || !indexPath || api_.MakeIndex(masterPath->c_str(), "QTH", indexPath->c_str()) != 0)
            return Outcome::IndexNotMade;
        if (!databasePath || api_.HamlogOpen(0, database_->data(), databasePath->c_str(), 1) != 0)
            return Outcome::DatabaseNotOpened;
        const OpenDatabase database(api_, *database_);
        form_.checkedCount = 0;
        if (api_.idx_open(indexPath->c_str(), index_->data()) != 0)
            return Outcome::IndexNotOpened;
        const OpenIndex index(api_, *index_);
        codeFound_ = false;

        for (int row = 0; row < rowCount; ++row) {
            if (!resolveRow(row))
                continue;
            finishRow(row);
            if (form_.closeRequested())
                return Outcome::CloseRequested;
        }
        form_.Button2->setEnabled(codeFound_ && form_.checkedCount > 0);
        return Outcome::Finished;
    }

private:
    // False when the row holds no address and is finished at once.
    bool resolveRow(int row)
    {
        if (isCodeOnlyRow(list_.text(row, colFlag))) {
            resolveFromCode(row);
            return true;
        }
        return resolveFromAddress(row);
    }

    // The log has a Code but no QTH: the master's place for that code.
    void resolveFromCode(int row)
    {
        const std::wstring code = list_.text(row, colCode);
        list_.setText(row, colFoundCode, code);
        const std::string key(text::cutBytes(text::wideToSjis(code), coderes::kMasterCodeBytes));
        const std::int32_t found = search(database_->masterCodeIndex(), key);
        if (found == 0)
            return;
        const auto master = readMaster(found);
        if (!master)
            return;
        list_.setText(row, colLicenceAddress, text::sjisToWide(master->place));
        if (form_.CheckBox7->checked()) {
            list_.setChecked(row, true);
            codeFound_ = true;
        }
    }

    bool resolveFromAddress(int row)
    {
        std::string address = text::wideToSjis(list_.text(row, colLicenceAddress));
        if (auto normalised = coderes::normaliseAddress(address)) {
            address = std::move(*normalised);
            list_.setText(row, colLicenceAddress, text::sjisToWide(address));
        }
        if (coderes::isNoAddress(address))
            return false;
        // An address beyond the run's address buffer stays as it is, unresolved.
        if (address.size() > coderes::kMaxAddressBytes)
            return true;
        const std::int32_t found = findPlace(address);
        if (found == 0)
            return true;
        const auto master = readMaster(found);
        if (!master)
            return true;
        list_.setText(row, colFoundCode, text::sjisToWide(master->code));
        list_.setText(row, colLicenceAddress, text::sjisToWide(master->place));
        codeFound_ = true;
        return true;
    }

    // The whole address; then without its prefecture; then, in Hokkaido,
    // through the places of its district.
    std::int32_t findPlace(const std::string& address)
    {
        if (const std::int32_t found = search(index_->data(), address); found != 0)
            return found;
        if (const auto key = coderes::keyWithoutPrefecture(address)) {
            if (const std::int32_t found = search(index_->data(), *key); found != 0)
                return found;
        }
        if (const auto key = coderes::districtKey(address))
            return walkDistrict(address, *key);
        return 0;
    }

    // The master writes a Hokkaido place with its subprefecture in
    // parentheses after the district ("…郡(胆振)…"), the licence service
    // without. The places of the district follow each other in the index, so
    // the walk ends at the first one that no longer begins with the key.
    std::int32_t walkDistrict(const std::string& address, const std::string& key)
    {
        for (std::int32_t record = search(index_->data(), key); record != 0; record = api_.idx_next(index_->data())) {
            const auto master = readMaster(record);
            if (!master || !master->place.starts_with(key))
                return 0;
            if (coderes::districtPlaceMatches(master->place, address))
                return record;
        }
        return 0;
    }

    std::int32_t search(void* index, const std::string& key)
    {
        // An empty key would match the first entry of the whole index.
        if (key.empty())
            return 0;
        return api_.idx_search(index, key.c_str(), static_cast<std::int32_t>(key.size()));
    }

    std::optional<coderes::MasterRecord> readMaster(std::int32_t record)
    {
        std::array<unsigned char, loglib::kMasterRecordBufferSize> buffer{};
        if (api_.dbf_read(database_->masterTable(), record, buffer.data()) != 0)
            return std::nullopt;
        return coderes::MasterRecord::fromBuffer(buffer.data());
    }

    void finishRow(int row)
    {
        if (list_.checked(row))
            ++form_.checkedCount;
        form_.showStatus(form_.countsText() + L"      コード検索中... 件数 " + std::to_wstring(row + 1));
        form_.application().processMessages();
    }

    TForm1& form_;
    ui::ListView& list_;
    const loglib::EntryPoints& api_;
    std::unique_ptr<loglib::DatabaseBlock> database_;
    std::unique_ptr<loglib::IndexBlock> index_;
    bool codeFound_ = false;
};

std::wstring finalStatus(const TForm1& form, std::int32_t noLicenceCount, std::int32_t busyCount)
{
    return form.countsText() + L"    免許情報検索を終了しました 【 免許情報なし件数 " + std::to_wstring(noLicenceCount)
           + L" 】  ≪ 混み合っている件数 " + std::to_wstring(busyCount) + L" ≫";
}

} // namespace

void TForm1::resolveLocationCodes(int rowCount, std::int32_t noLicenceCount, std::int32_t busyCount)
{
    Outcome outcome = Outcome::CloseRequested;
    if (!closeRequested())
        outcome = logLibrary.bound() ? CodeResolution(*this).run(rowCount) : Outcome::IndexNotMade;

    switch (outcome) {
    case Outcome::Finished:
        showStatus(finalStatus(*this, noLicenceCount, busyCount));
        break;
    case Outcome::IndexNotMade:
        showStatus(L" マスターのインデックスファイルが作成できません");
        Button2->setEnabled(false);
        break;
    case Outcome::DatabaseNotOpened:
        showStatus(L" データベースが開けません");
        Button2->setEnabled(false);
        break;
    case Outcome::IndexNotOpened:
        showStatus(L" マスターのインデックスファイルが開けません");
        Button2->setEnabled(false);
        break;
    case Outcome::CloseRequested:
        break;
    }
    // Button1 stays disabled until the next listing.
    listBusy = false;
    Panel1->setEnabled(true);
}

} // namespace tokoroya::shell
