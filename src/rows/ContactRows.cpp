/*
 * Keeps the listed contacts in a vector together with a running count of checked rows, and routes
 * every change through a setter so that the registered observer hears of it. Each setter finds its
 * row through mutableAt, which shares the bounds check of at, changes the fields, and then
 * reports: rowCountChanged for add and clear, rowChanged for texts, markChanged for check marks.
 */
#include "rows/ContactRows.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tokoroya::rows {

const ContactRow& ContactRows::at(int row) const
{
    if (row < 0 || row >= size())
        throw std::out_of_range("no such row");
    return rows_[static_cast<std::size_t>(row)];
}

ContactRow& ContactRows::mutableAt(int row)
{
    // The rows live in the non-const vector, so casting away const only undoes the const view
    // taken to reuse the bounds check of at.
    return const_cast<ContactRow&>(std::as_const(*this).at(row));
}

void ContactRows::changed(int row)
{
    if (observer_)
        observer_->rowChanged(row);
}

void ContactRows::clear()
{
    rows_.clear();
    checkedCount_ = 0;
    if (observer_)
        observer_->rowCountChanged();
}

int ContactRows::add(ContactRow row)
{
    // The count follows the row's own mark, so a row added already checked is counted.
    checkedCount_ += row.checked ? 1 : 0;
    rows_.push_back(std::move(row));
    if (observer_)
        observer_->rowCountChanged();
    return size() - 1;
}

void ContactRows::setChecked(int row, bool checked)
{
    ContactRow& target = mutableAt(row);
    // Setting the mark a row already has changes nothing and tells no one, which keeps
    // checkedCount_ exact.
    if (target.checked == checked)
        return;
    target.checked = checked;
    checkedCount_ += checked ? 1 : -1;
    if (observer_)
        observer_->markChanged(row);
}

void ContactRows::setLookup(int row, Lookup lookup, std::string address, AnswerAge age)
{
    ContactRow& target = mutableAt(row);
    target.lookup = lookup;
    // Only a found address is kept; every other verdict leaves it empty, and licenceAddress shows
    // its marker instead.
    target.address = lookup == Lookup::AddressFound ? std::move(address) : std::string{};
    target.answerAge = age;
    // Any place found earlier is dropped, so the row shows the new verdict.
    target.foundPlace.reset();
    changed(row);
}

void ContactRows::setAddress(int row, std::string address)
{
    ContactRow& target = mutableAt(row);
    // When there is a place, licenceAddress shows it, so the normalised text replaces the place
    // rather than the address behind it.
    if (target.foundPlace)
        target.foundPlace = std::move(address);
    else
        target.address = std::move(address);
    changed(row);
}

void ContactRows::setFoundCode(int row, std::string code)
{
    mutableAt(row).foundCode = std::move(code);
    changed(row);
}

void ContactRows::setFoundPlace(int row, std::string place)
{
    mutableAt(row).foundPlace = std::move(place);
    changed(row);
}

void ContactRows::setWritten(int row, std::string qth, std::string code, std::optional<std::string> qsl)
{
    ContactRow& target = mutableAt(row);
    target.log.qth = std::move(qth);
    target.log.code = std::move(code);
    // Without a QSL, the log's QSL text stays as it was.
    if (qsl)
        target.log.qsl = std::move(*qsl);
    changed(row);
}

void ContactRows::setResult(int row, RowResult result)
{
    mutableAt(row).result = result;
    changed(row);
}

void ContactRows::clearResults()
{
    for (int row = 0; row < size(); ++row) {
        // Only rows that had a result are reset, so the observer hears only of rows that change.
        if (rows_[static_cast<std::size_t>(row)].result != RowResult::None)
            setResult(row, RowResult::None);
    }
}

void ContactRows::update(int row, const std::function<void(ContactRow&)>& change)
{
    ContactRow& target = mutableAt(row);
    const bool checkedBefore = target.checked;
    change(target);
    // `change` may flip the mark, so the count is corrected by comparing the mark before and
    // after.
    if (target.checked != checkedBefore)
        checkedCount_ += target.checked ? 1 : -1;
    changed(row);
    // The texts are reported first, then the mark, and the mark only when it changed.
    if (target.checked != checkedBefore && observer_)
        observer_->markChanged(row);
}

bool ContactRows::anyLicenceAddress() const
{
    // A marker counts as a licence address here, since licenceAddress returns it as non-empty
    // text.
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const ContactRow& row) { return !row.licenceAddress().empty(); });
}

} // namespace tokoroya::rows
