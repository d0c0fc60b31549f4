#pragma once

#include "engine/ui/container.h"

// Lays children out in rows of `columns`; each column is as wide as its widest child, each row as tall as
// its tallest, and expanding columns and rows share the room left over.
class GridContainer : public Container {
    QCLASS(GridContainer, Container)
public:
    int get_columns() const { return _columns; }
    void set_columns(int columns);
    Vector2 get_minimum_size() const override;

protected:
    void _sort() override;

private:
    void _measure(std::vector<float>& widths, std::vector<float>& heights, std::vector<bool>& col_expand,
                  std::vector<bool>& row_expand) const;
    int _columns = 1;
};
