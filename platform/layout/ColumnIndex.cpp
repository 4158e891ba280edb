/*
 * Keeps many small sets in one shared vector, each as a begin, size and capacity into it.
 */
#include "platform/layout/ColumnIndex.h"

#include <algorithm>

namespace layout {

void ColumnIndex::reset(std::size_t ids) {
  columns_.assign(ids, Column());
  pool_.clear();
}

void ColumnIndex::add(std::uint64_t id, Slot slot) {
  Column& column = columns_[id];
  if (column.size == column.capacity) grow(column);
  pool_[column.begin + column.size++] = slot;
}

// The last slot overwrites the removed one, so nothing shifts: taking 5 from 5, 7, 9 leaves 9, 7.
void ColumnIndex::remove(std::uint64_t id, Slot slot) {
  Column& column = columns_[id];
  Slot* first = pool_.data() + column.begin;
  Slot* last = first + column.size;
  *std::find(first, last, slot) = last[-1];
  --column.size;
}

void ColumnIndex::grow(Column& column) {
  const std::uint32_t capacity = column.capacity == 0 ? 4 : 2 * column.capacity;
  if (column.begin + column.capacity == pool_.size()) {
    // Last in the pool: it can grow where it is.
    pool_.resize(column.begin + capacity);
  } else {
    const std::size_t begin = pool_.size();
    pool_.resize(begin + capacity);
    // Copied by index after the resize, which may have moved the storage and ended earlier
    // pointers.
    std::copy_n(pool_.begin() + column.begin, column.size, pool_.begin() + begin);
    column.begin = static_cast<std::uint32_t>(begin);
  }
  column.capacity = capacity;
}

}  // namespace layout
