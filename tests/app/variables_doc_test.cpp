// docs/garage-emu.md's table of Seatswap's variables against what the plugin
// registers: every variable, in order, with its default and range, so the
// table cannot drift from the program.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/seatswap_host.h"

namespace {

// One row of the documented table, or one registered variable put into the same three text fields,
// so the two lists compare field by field.
struct DocumentedVariable {
    std::string name, defaultValue, range;
};

// Splits a markdown table row into trimmed cells. substr(1) drops the leading '|', so "| `a` | 1 |
// 0 to 1 |" gives "`a`", "1" and "0 to 1". The trailing '|' adds no empty cell, because getline
// finds nothing after it. A cell of spaces only becomes "".
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) {
        const auto first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return cells;
}

std::vector<DocumentedVariable> DocumentedVariables() {
    std::ifstream doc(SEATSWAP_SOURCE_DIR "/docs/garage-emu.md");
    std::vector<DocumentedVariable> variables;
    bool inSection = false;
    for (std::string line; std::getline(doc, line);) {
        // Any "## " heading sets the flag afresh, so only rows under the "## Seatswap's variables"
        // heading count, and they stop at the next heading.
        if (line.starts_with("## ")) inSection = line == "## Seatswap's variables";
        // Only rows whose first cell starts with a backquoted takeOver_ name are read. If the file
        // cannot be opened, nothing is read and the list stays empty.
        if (!inSection || !line.starts_with("| `takeOver_")) continue;
        const auto cells = Cells(line);
        if (cells.size() < 3) continue;
        // cells[0] is "`name`", and substr(1, size - 2) strips the two backquotes.
        variables.push_back({cells[0].substr(1, cells[0].size() - 2), cells[1], cells[2]});
    }
    return variables;
}

// Uses the stream's default float format: 0.5f gives "0.5" and 10.0f gives "10". The table must
// write ranges the same way, as "0 to 10".
std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

TEST(VariablesDocTest, TheTableListsEveryRegisteredVariableWithItsDefaultAndRange) {
    seatswap::test::SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    std::vector<DocumentedVariable> registered;
    for (const emu::Cvar* cvar : host->cvars().all()) {
        const emu::CvarDefinition& d = cvar->definition;
        // Same filter as the document side: only takeOver_ variables, in the order the registry
        // lists them.
        if (!d.name.starts_with("takeOver_")) continue;
        registered.push_back({d.name, d.defaultValue, Number(d.min) + " to " + Number(d.max)});
    }
    const std::vector<DocumentedVariable> documented = DocumentedVariables();
    // ASSERT rather than EXPECT, because the loop below indexes documented with registered's
    // indices.
    ASSERT_EQ(documented.size(), registered.size()) << "one row per registered variable";
    for (std::size_t i = 0; i < registered.size(); ++i) {
        SCOPED_TRACE(registered[i].name);
        EXPECT_EQ(documented[i].name, registered[i].name) << "in registration order";
        EXPECT_EQ(documented[i].defaultValue, registered[i].defaultValue);
        EXPECT_EQ(documented[i].range, registered[i].range);
    }
}

}  // namespace
