#pragma once
// The rows of the list: the contacts of the last listing, in list order,
// with everything the lookup, the code resolution and the write-back found
// or did. Whoever shows them registers as the observer and hears of every
// change.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rows/ContactRow.h"

namespace tokoroya::rows {

class RowsObserver {
public:
    virtual ~RowsObserver() = default;
    // Rows were added or all were removed.
    virtual void rowCountChanged() = 0;
    // Texts of one row changed.
    virtual void rowChanged(int row) = 0;
    // The check mark of one row changed (raised once the mark is set).
    virtual void markChanged(int row) = 0;
};

class ContactRows {
public:
    ContactRows() = default;
    ContactRows(const ContactRows&) = delete;
    ContactRows& operator=(const ContactRows&) = delete;

    // Null for none. The observer must outlive its registration.
    void observe(RowsObserver* observer) { observer_ = observer; }

    int size() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    // A row that does not exist throws std::out_of_range.
    const ContactRow& at(int row) const;

    void clear();
    // Appends a listed contact; returns its row.
    int add(ContactRow row);

    // Each of these tells the observer when something changed.
    void setChecked(int row, bool checked);
    // The lookup's verdict; it replaces whatever the row showed as its
    // licence address (a place found earlier included), and how old the
    // answer is.
    void setLookup(int row, Lookup lookup, std::string address = {}, AnswerAge age = {});
    // The address as the code resolution normalised it.
    void setAddress(int row, std::string address);
    void setFoundCode(int row, std::string code);
    void setFoundPlace(int row, std::string place);
    // What the write-back put into the log; no QSL when it left it alone.
    void setWritten(int row, std::string qth, std::string code, std::optional<std::string> qsl);

    // What ログ更新 or 元に戻す did to the row.
    void setResult(int row, RowResult result);
    // Every row's result goes: what a run did is told until the rows change
    // by a new listing, lookup or run.
    void clearResults();

    // Any other change of one row, made by `change` on the row in place.
    void update(int row, const std::function<void(ContactRow&)>& change);

    // Kept as the marks change.
    int checkedCount() const { return checkedCount_; }
    // Some row shows a licence address or a marker.
    bool anyLicenceAddress() const;

private:
    ContactRow& mutableAt(int row);
    void changed(int row);

    std::vector<ContactRow> rows_;
    RowsObserver* observer_ = nullptr;
    int checkedCount_ = 0;
};

} // namespace tokoroya::rows
