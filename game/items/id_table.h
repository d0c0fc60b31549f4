#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/string_name.h"

// A constant table of records keyed by interned id. It keeps the order in which its rows are written,
// because screens, checkpoints and peers walk catalogues in that order, and finds a row by identity.
template <class T>
class IdTable {
public:
    struct Row {
        StringName id;
        T value;
    };

    IdTable() = default;
    IdTable(std::initializer_list<Row> rows) : IdTable(std::vector<Row>(rows)) {}
    // A repeated id keeps its first row, so a slip in a table can never shadow a row already read.
    explicit IdTable(std::vector<Row> rows) {
        for (Row& row : rows) {
            if (_index.count(row.id) != 0) continue;
            _index.emplace(row.id, _rows.size());
            _rows.push_back(std::move(row));
        }
    }

    int64_t size() const { return static_cast<int64_t>(_rows.size()); }
    bool has(const StringName& id) const { return _index.count(id) != 0; }
    // The row's record, or nullptr for an id the table does not hold.
    const T* find(const StringName& id) const {
        auto it = _index.find(id);
        return it == _index.end() ? nullptr : &_rows[it->second].value;
    }
    std::vector<StringName> keys() const {
        std::vector<StringName> out;
        out.reserve(_rows.size());
        for (const Row& row : _rows) out.push_back(row.id);
        return out;
    }
    auto begin() const { return _rows.begin(); }
    auto end() const { return _rows.end(); }

private:
    std::vector<Row> _rows;
    std::unordered_map<StringName, std::size_t> _index;
};
