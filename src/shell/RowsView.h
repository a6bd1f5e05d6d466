#pragma once
// Binds the rows to the list view: the list asks the rows for what it shows,
// and every change of the rows reaches the list. A changed check mark also
// raises the window's list change handler, as a mark set on the list would.
#include <functional>
#include <string>

#include "rows/ContactRows.h"
#include "ui/Widgets.h"

namespace tokoroya::shell {

class RowsView final : public ui::ListSource, private rows::RowsObserver {
public:
    using MarkChanged = std::function<void(int row)>;

    RowsView(rows::ContactRows& rows, ui::ListView& list, MarkChanged markChanged);
    ~RowsView();
    RowsView(const RowsView&) = delete;
    RowsView& operator=(const RowsView&) = delete;

    int rowCount() const override;
    std::wstring cellText(int row, int column) const override;
    bool rowChecked(int row) const override;

private:
    void rowCountChanged() override;
    void rowChanged(int row) override;
    void markChanged(int row) override;

    rows::ContactRows& rows_;
    ui::ListView& list_;
    MarkChanged markChanged_;
};

} // namespace tokoroya::shell
