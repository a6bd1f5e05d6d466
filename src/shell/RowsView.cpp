/*
 * Serves the rows to the list as its source and receives the rows' changes as their observer; each
 * cell is the rows' Shift-JIS text widened with text::sjisToWide.
 */
#include "shell/RowsView.h"

#include <utility>

#include "rows/RowTexts.h"
#include "text/Codec.h"

namespace tokoroya::shell {

RowsView::RowsView(rows::ContactRows& rows, ui::ListView& list, MarkChanged markChanged)
    : rows_(rows), list_(list), markChanged_(std::move(markChanged))
{
    rows_.observe(this);
    list_.setSource(this);
}

RowsView::~RowsView()
{
    // Unregistering on both sides keeps either one from calling into a destroyed view.
    rows_.observe(nullptr);
    list_.setSource(nullptr);
}

int RowsView::rowCount() const { return rows_.size(); }

std::wstring RowsView::cellText(int row, int column) const
{
    if (column < 0 || column >= rows::kColumnCount)
        return {};
    return text::sjisToWide(rows::cellText(rows_.at(row), row, static_cast<rows::Column>(column)));
}

bool RowsView::rowChecked(int row) const { return rows_.at(row).checked; }

void RowsView::rowCountChanged() { list_.rowCountChanged(); }

void RowsView::rowChanged(int row) { list_.rowChanged(row); }

void RowsView::markChanged(int row)
{
    list_.rowChanged(row);
    // The list row is repainted before the window's handler runs.
    if (markChanged_)
        markChanged_(row);
}

} // namespace tokoroya::shell
