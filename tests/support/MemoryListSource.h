#pragma once
// Rows for a list view under test: texts and marks in memory, and the
// requests the list raised for other marks.
#include <string>
#include <utility>
#include <vector>

#include "ui/Widgets.h"

namespace tokoroya::test {

class MemoryListSource final : public ui::ListSource {
public:
    struct Row {
        std::vector<std::wstring> cells;
        bool checked = false;
    };

    int rowCount() const override { return static_cast<int>(rows.size()); }
    std::wstring cellText(int row, int column) const override
    {
        const auto& cells = rows.at(static_cast<std::size_t>(row)).cells;
        return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : L"";
    }
    bool rowChecked(int row) const override { return rows.at(static_cast<std::size_t>(row)).checked; }

    std::vector<Row> rows;
};

// A mark request the list raised: the row and the mark asked for.
using MarkRequest = std::pair<int, bool>;

} // namespace tokoroya::test
