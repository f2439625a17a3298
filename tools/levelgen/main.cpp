// levelgen: writes the challenge levels, or re-proves level files.
//
//   levelgen [--seed N] [--out DIR] [--from A] [--to B]   generate levels A..B (default 0..50)
//   levelgen --prove DIR                                  check and count tilings of DIR's levels
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Level/LevelCheck.h"
#include "tools/levelgen/LevelGenerator.h"
#include "tools/levelgen/Shapes.h"
#include "tools/levelgen/TilingCounter.h"

namespace {

// The seed the shipped levels were made with.
constexpr uint64_t SHIPPED_SEED = 20261223;
// Serves as the default and the upper bound of --to, and as the last level Prove expects to find.
constexpr int LAST_LEVEL = 50;

// The separator goes before each value but the first, so {1, 0, -1} becomes "[1, 0, -1]" and an
// empty row "[]".
std::string RowText(const std::vector<int>& row) {
    std::string text = "[";
    for (size_t i = 0; i < row.size(); ++i) text += (i ? ", " : "") + std::to_string(row[i]);
    return text + "]";
}

// One grid row a line, so a level reads as its board in a diff.
std::string LevelText(const levelgen::GeneratedLevel& level) {
    std::ostringstream out;
    out << "{\n  \"allWoodPosition\": [\n";
    for (size_t r = 0; r < level.grid.size(); ++r) {
        // JSON allows no comma after the last element, so the last row ends with a bare line
        // break.
        out << "    " << RowText(level.grid[r]) << (r + 1 < level.grid.size() ? ",\n" : "\n");
    }
    out << "  ],\n  \"allWidget\": [\n";
    // The order of these three rows is part of the format: Prove takes row 0 as the piece ids.
    out << "    " << RowText(level.ids) << ",\n";
    out << "    " << RowText(level.centreRows) << ",\n";
    out << "    " << RowText(level.centreColumns) << "\n  ]\n}\n";
    return out.str();
}

// Writes to a temporary file beside the target and renames it over the target, so a failed write
// leaves an existing level file as it was.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // Binary mode keeps line ends the same on every platform, so equal levels give equal
        // bytes.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // A file that could not be opened also fails here. The enclosing block closes the stream
        // before the rename, which Windows may refuse for an open file.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

// All or nothing: a single value that is not a whole number, or a row that is not an array,
// rejects everything. Rows of unequal length pass.
std::optional<std::vector<std::vector<int>>> IntRows(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::vector<int>> rows;
    for (const auto& row : value) {
        if (!row.is_array()) return std::nullopt;
        rows.emplace_back();
        for (const auto& v : row) {
            if (!v.is_number_integer()) return std::nullopt;
            rows.back().push_back(v.get<int>());
        }
    }
    return rows;
}

// Stops at the first level that fails and returns 1; files already written for earlier levels stay
// in place.
int Generate(uint64_t seed, const std::filesystem::path& out, int from, int to) {
    std::error_code ec;
    // The error code is not examined here; a directory that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(out, ec);
    const levelgen::LevelGenerator generator(seed);
    for (int level = from; level <= to; ++level) {
        const auto generated = generator.Generate(level);
        if (!generated) {
            std::cerr << "level " << level << ": no uniquely solvable board found\n";
            return 1;
        }
        // Same three rows as allWidget in the file, so CheckLevel gets the layout here that it
        // gets in Prove.
        std::vector<std::vector<int>> pieces{generated->ids, generated->centreRows, generated->centreColumns};
        const std::string problem = Level::CheckLevel(generated->grid, pieces, levelgen::Shapes());
        if (!problem.empty()) {
            std::cerr << "level " << level << ": " << problem << "\n";
            return 1;
        }
        const auto path = out / ("level_" + std::to_string(level) + ".json");
        if (!WriteFile(path, LevelText(*generated))) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        std::cout << "level " << level << ": " << generated->grid.size() << "x" << generated->grid[0].size()
                  << ", " << generated->ids.size() << " pieces, " << generated->searchNodes
                  << " search nodes\n";
    }
    return 0;
}

// Unlike Generate, carries on after a bad level, so one run reports on all of them. It covers
// levels 0 to LAST_LEVEL whatever --from and --to say.
int Prove(const std::filesystem::path& dir) {
    int failures = 0;
    for (int level = 0; level <= LAST_LEVEL; ++level) {
        const auto path = dir / ("level_" + std::to_string(level) + ".json");
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions turned off, bad text gives a discarded value that is not an object. A
        // missing file reads as empty text and takes the same path, ending as "unreadable".
        const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
        std::optional<std::vector<std::vector<int>>> grid, pieces;
        if (json.is_object() && json.contains("allWoodPosition") && json.contains("allWidget")) {
            grid = IntRows(json["allWoodPosition"]);
            pieces = IntRows(json["allWidget"]);
        }
        std::string problem =
            !grid || !pieces ? "unreadable" : Level::CheckLevel(*grid, *pieces, levelgen::Shapes());
        if (problem.empty()) {
            // Reached only when CheckLevel has reported no problem, so both optionals hold values
            // here.
            levelgen::TilingCounter counter(*grid, (*pieces)[0], levelgen::Shapes());
            // No limit is passed, so the message gives the full number. Zero can also mean that
            // the block count does not match the cells to fill, or that the grid has more than 64
            // places.
            const long tilings = counter.Count().tilings;
            if (tilings != 1) problem = std::to_string(tilings) + " tilings";
        }
        std::cout << path.filename().string() << ": " << (problem.empty() ? "one tiling" : problem) << "\n";
        failures += !problem.empty();
    }
    return failures ? 1 : 0;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when a level fails and 0 when all went well.
int main(int argc, char** argv) {
    uint64_t seed = SHIPPED_SEED;
    std::filesystem::path out = "assets/Levels";
    std::optional<std::filesystem::path> prove;
    int from = 0, to = LAST_LEVEL;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // An option given last, without its value, matches none of these branches and ends in the
        // usage message.
        if (arg == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--prove" && hasValue)
            prove = argv[++i];
        else if (arg == "--from" && hasValue)
            from = std::atoi(argv[++i]);
        else if (arg == "--to" && hasValue)
            to = std::atoi(argv[++i]);
        else {
            std::cerr << "usage: levelgen [--seed N] [--out DIR] [--from A] [--to B] | --prove DIR\n";
            return 2;
        }
    }
    // Comes before the range check because proving ignores the range, the seed and the output
    // directory.
    if (prove) return Prove(*prove);
    // Checked after all arguments are read, so --from and --to can come in either order.
    if (from < 0 || to > LAST_LEVEL || from > to) {
        std::cerr << "levels run from 0 to " << LAST_LEVEL << "\n";
        return 2;
    }
    return Generate(seed, out, from, to);
}
